* Bubble sort of `count` signed bytes at `data`, smallest first.
        org $1000
start:  lds #$0800
outer:  clr swapped
        ldx #data
        ldb count
        beq done
        decb
        beq done            ; one element is sorted
inner:  lda ,x
        cmpa 1,x
        ble ordered         ; signed comparison
        pshs b
        ldb 1,x
        stb ,x+
        sta ,x
        puls b
        inc swapped
        bra counted
ordered: leax 1,x
counted: decb
        bne inner
        tst swapped
        bne outer
done:   bra done

swapped: rmb 1
count:  fcb 0               ; filled in by the test
data:   rmb 64
