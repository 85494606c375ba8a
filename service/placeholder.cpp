// filled in by the service library
