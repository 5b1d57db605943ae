{ System-test program of board B, sound processor side (ADSP-2105), booted from page 0 of
  the sound ROM. It fills a buffer with a square wave and plays it through serial port 1 in
  autobuffer mode at the rate its clock divider sets, counts its timer interrupts and the
  autobuffer's wraps, and answers every byte from the main board with its complement.
  Results in data RAM for the tests to read:

    0x0010  timer interrupts
    0x0011  autobuffer wraps (IRQ1)
    0x0012  bytes received from the main board (IRQ2)
    0x0013  the last byte received
    0x0014  0x5150 once the program has started
    0x0020  the bytes received, in order
    0x0100  the tone: 64 samples, two periods of a square wave }

            .const BUFFER = 0x100
            .const AMPLITUDE = 0x0800
            .org 0x00
            JUMP start;
            .org 0x04
            JUMP irq2;
            .org 0x10
            JUMP irq1;
            .org 0x18
            JUMP timer;

            .org 0x20
start:      AX0 = 0;
            DM(0x10) = AX0; DM(0x11) = AX0; DM(0x12) = AX0; DM(0x13) = AX0;
            AX0 = 0x5150; DM(0x14) = AX0;
            I7 = 0x20; M7 = 1; L7 = 0;

            { The tone: 16 samples high, 16 low, twice. }
            I0 = BUFFER; M1 = 1; L0 = 0;
            CNTR = 2;
            DO period UNTIL CE;
                AX0 = AMPLITUDE;
                CNTR = 16;
                DO high UNTIL CE;
high:               DM(I0, M1) = AX0;
                AX0 = 0xF800;
                CNTR = 16;
                DO low UNTIL CE;
low:                DM(I0, M1) = AX0;
period:     NOP;
            L0 = 64; I0 = BUFFER;

            { Serial port 1: internal clock of 10 MHz / (2 x (7 + 1)), 16 bits a sample:
              39062.5 samples a second, a tone of 1220.7 Hz. Autobuffer from I0 stepping M1. }
            AX0 = 7;      DM(0x3FF1) = AX0;
            AX0 = 0x4000; DM(0x3FF2) = AX0;
            AX0 = 0x0082; DM(0x3FEF) = AX0;
            { Timer: one step every 100 cycles, 1000 steps: an interrupt every 10 ms. }
            AX0 = 99;     DM(0x3FFB) = AX0;
            AX0 = 999;    DM(0x3FFD) = AX0;
            AX0 = 999;    DM(0x3FFC) = AX0;
            AX0 = 0x0800; DM(0x3FFF) = AX0;
            IMASK = 0x25;
            ENA TIMER;
            AX0 = 0; TX1 = AX0;
loop:       IDLE;
            JUMP loop;

irq2:       AX0 = DM(0x3400);
            DM(0x13) = AX0;
            DM(I7, M7) = AX0;
            AY0 = DM(0x12); AR = AY0 + 1; DM(0x12) = AR;
            AY0 = 0xFF; AR = AX0 XOR AY0;
            DM(0x3400) = AR;
            RTI;

irq1:       AY0 = DM(0x11); AR = AY0 + 1; DM(0x11) = AR;
            RTI;

timer:      AY1 = DM(0x10); AF = AY1 + 1; AR = PASS AF; DM(0x10) = AR;
            RTI;
