// The framework core library; its parts live in the files beside this one.
