// Pixel-processing instructions: PIXT, DRAV, FILL, LINE, PIXBLT, CPW and CVXYL.
//
// They are decoded with the rest of the instruction set but not executed yet: each one is
// reported once per mnemonic on standard error, counted, and otherwise skipped (its
// extension words are still consumed so the program stays in step). They will use the
// B-file graphics registers (SADDR B0 ... COLOR1 B9), the CONTROL, CONVSP, CONVDP, PSIZE and
// PMASK I/O registers and the field access of memory.h, and raise window violations
// through INTPEND's WV bit.
#include "cores/tms34010/ops.h"

#define NOT_YET(handler, mnemonic) \
    void tms34010_ops::handler(tms34010_device& d, uint16_t op) { d.report_unimplemented(mnemonic, op); }

NOT_YET(pixblt_l_l, "PIXBLT L,L")
NOT_YET(pixblt_l_xy, "PIXBLT L,XY")
NOT_YET(pixblt_xy_l, "PIXBLT XY,L")
NOT_YET(pixblt_xy_xy, "PIXBLT XY,XY")
NOT_YET(pixblt_b_l, "PIXBLT B,L")
NOT_YET(pixblt_b_xy, "PIXBLT B,XY")
NOT_YET(fill_l, "FILL L")
NOT_YET(fill_xy, "FILL XY")
NOT_YET(line, "LINE")
NOT_YET(cpw_rs_rd, "CPW")
NOT_YET(cvxyl_rs_rd, "CVXYL")
NOT_YET(drav_rs_rd, "DRAV")
NOT_YET(pixt_rs_ird, "PIXT Rs,*Rd")
NOT_YET(pixt_irs_rd, "PIXT *Rs,Rd")
NOT_YET(pixt_irs_ird, "PIXT *Rs,*Rd")
NOT_YET(pixt_rs_irdxy, "PIXT Rs,*Rd.XY")
NOT_YET(pixt_irsxy_rd, "PIXT *Rs.XY,Rd")
NOT_YET(pixt_irsxy_irdxy, "PIXT *Rs.XY,*Rd.XY")
