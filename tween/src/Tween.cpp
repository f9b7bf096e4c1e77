// The tweening package; its parts live in the files beside this one.
