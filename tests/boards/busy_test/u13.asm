* Sample ROM u13 of the busy program: unused by its phrases, only marked.
        org $0000
        fcc     "U13 busy test"
