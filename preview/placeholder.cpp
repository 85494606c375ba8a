// filled in by the preview library
