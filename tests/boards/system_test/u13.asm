* Sample ROM u13 of the system-test program: unused by its phrases, only marked.
        org     $0000
        fcc     "U13 system test"
