// Placeholder: replaced by the stand-in's calls.
