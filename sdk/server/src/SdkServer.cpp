// The SDK server clients; their parts live in the files beside this one.
