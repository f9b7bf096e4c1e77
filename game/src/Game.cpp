// The game: stage and play; its parts live in the files beside this one.
