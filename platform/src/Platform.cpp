// Stand-ins for outside SDKs; their parts live in the files beside this one.
