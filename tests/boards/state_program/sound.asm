* Sound processor program for machine-state tests: it waits for each command in SYNC, and
* command 2 starts OKI phrase 1 on voice 1. Commands counted at $0000.

bank    equ     $2000
oki     equ     $2C00
latch   equ     $3000
sbank   equ     $3400

        org     $C000
reset   lds     #$1F00
        clr     $0000
        clr     $0002
        clr     bank
        lda     #3
        sta     sbank
        andcc   #$EF            ; IRQ on

main    sync                    ; the IRQ handler runs, then the program goes on here
        lda     $0002
        beq     main
        clr     $0002
        lda     $0001
        cmpa    #2
        bne     main
        lda     #$81
        sta     oki
        lda     #$10
        sta     oki
        bra     main

irq     lda     latch
        sta     $0001
        inc     $0000
        lda     #1
        sta     $0002
        rti

firq    rti

        org     $FFF6
        fdb     firq
        fdb     irq
        fdb     firq
        fdb     firq
        fdb     reset
