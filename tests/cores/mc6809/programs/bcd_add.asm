* Adds two 8-digit packed BCD numbers (most significant byte first) with ADCA and DAA;
* the decimal carry out of the top digit goes to `carry`.
        org $1000
start:  lds #$0800
        ldx #first+4
        ldy #second+4
        ldu #sum+4
        ldb #4
        andcc #$FE          ; no carry into the lowest digits
loop:   lda ,-x
        adca ,-y
        daa
        sta ,-u
        decb                ; DECB keeps the carry for the next byte
        bne loop
        lda #0              ; LDA keeps it too
        adca #0
        sta carry
done:   bra done

first:  rmb 4
second: rmb 4
sum:    rmb 4
carry:  rmb 1
