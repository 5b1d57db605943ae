* CRC-16/CCITT-FALSE (polynomial $1021, initial value $FFFF, bits taken most significant
* first) of `length` bytes at `buffer`, left in `crc`.
        org $1000
start:  lds #$0800
        ldx #buffer
        ldy length
        ldd #$FFFF
        std crc
next:   lda crc
        eora ,x+            ; crc ^= byte << 8
        sta crc
        ldb #8
        stb bits
bit:    ldd crc
        lslb
        rola                ; D <<= 1, C = the bit shifted out
        bcc no_xor
        eora #$10
        eorb #$21
no_xor: std crc
        dec bits
        bne bit
        leay -1,y
        bne next
done:   bra done

crc:    rmb 2
bits:   rmb 1
length: fdb 0               ; filled in by the test
buffer: rmb 256
