* 32-bit products of 16-bit unsigned pairs from four 8 x 8 MULs. Each table entry is
* left (2 bytes), right (2), product (4); `pairs` entries are processed.
        org $1000
start:  lds #$0800
        ldu #table
again:  tst pairs
        beq done
        lda 1,u             ; low x low
        ldb 3,u
        mul
        std 6,u
        lda ,u              ; high x high
        ldb 2,u
        mul
        std 4,u
        lda ,u              ; high(left) x low(right), added at byte 5
        ldb 3,u
        mul
        addd 5,u
        std 5,u
        bcc no_carry1
        inc 4,u
no_carry1:
        lda 1,u             ; low(left) x high(right)
        ldb 2,u
        mul
        addd 5,u
        std 5,u
        bcc no_carry2
        inc 4,u
no_carry2:
        leau 8,u
        dec pairs
        bra again
done:   bra done

pairs:  fcb 0               ; filled in by the test
table:  rmb 8*16
