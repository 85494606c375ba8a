// filled in by the run library
