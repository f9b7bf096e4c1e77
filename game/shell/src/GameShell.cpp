// The game shell: data blocks, screens and helpers; its parts live in the files beside this one.
