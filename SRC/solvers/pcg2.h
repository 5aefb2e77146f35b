// Contract: reads NLAYS NROWS NCOLS NCELLS ITERNUM KSTEP KPERIOD, HCOF; writes MXITER DHLIM RESLIM ICONV NINTIT LXWORKV LXLOCHIS XNEXT, HNEW RHS, CR CC CV and IBOUND of no-flow and isolated cells, LOCHIST.
// pcg2.h: preconditioned conjugate gradient. Each call of PCG2AP is one outer
// iteration: it clears the conductances of no-flow cells, turns isolated cells
// into no-flow cells, replaces RHS by the residual of the current heads (and,
// for the polynomial preconditioner, scales the matrix to a unit diagonal),
// then runs up to NINMAX conjugate-gradient iterations on the head change,
// each preconditioned by an incomplete Cholesky factor (IPRECON 1: modified,
// relaxed by CHOLRLX; other values but 2: unmodified) or by a cubic
// polynomial in the scaled matrix (IPRECON 2). PCG2AL reads the iteration
// limits and reserves the arrays, PCG2RP reads the closure and print settings.
#pragma once
#include <string>
#include <vector>

#include "framework/model.h"

struct Pcg2State {
    int NINMAX = 0;        // inner iterations allowed per outer iteration
    int IPRECON = 0;       // 1 modified Cholesky, 2 polynomial, else plain Cholesky
    int IBPOLY = 0;        // 2: polynomial bound 2.0, else computed from the matrix
    int NPRTPCG = 0;       // print interval of the history tables (time steps)
    int ISILPCG = 0;       // 0 or less full summary, 1 count lines only, >1 none
    float CHOLRLX = 0.0f;  // relaxation of the modification terms
    float UPDFAC = 0.0f;   // damping factor of every head and residual update
    float BPOLY = 0.0f;    // polynomial bound of the latest outer iteration
    int64 NHIST = 0;       // entries in each history array
    int64 LXZRES = 0, LXSDIR = 0, LXDFACT = 0, LXPDHHIS = 0, LXLPDHLO = 0, LXPRSHIS = 0,
          LXIFIRST = 0;
    // One grid row of zeros, read in place of a neighbour row that lies
    // outside the grid, so the kernels need no test per cell for it.
    std::vector<float> zeroRow;
    // Two grid rows of 8-byte scratch for the matrix product, reserved once
    // so that no iteration allocates.
    std::vector<double> rowProduct;
    // Six rows of 8-byte scratch for the factorisation: the terms of the
    // row above and of the layer above, formed for a whole row at a time.
    std::vector<double> rowTerms;
    // The substitutions' copies in diagonal-plane order (see pcg2.cpp): the
    // slots of one layer, the slot of row 0 of each diagonal row + column =
    // q for q = -1 .. NROWS + NCOLS - 1, and the vector being substituted,
    // the pivots and the conductances towards the cells before each cell
    // in its row (CR), column (CC) and layer (CV), zero in every gap.
    int64 planeLayer = 0;
    std::vector<int64> diagonalSlot;
    std::vector<float> planeVector, planePivot, planeCR, planeCC, planeCV;
    // The listing record being built, its storage reserved once, so that
    // the summaries of the solution routine allocate nothing.
    std::string record;
};

void PCG2AL(Model& m);
void PCG2RP(Model& m);
void PCG2AP(Model& m);
// The history tables of the time step (entries 1 to NINTIT).
void SPCG2P(Model& m);
// One polynomial step: out = c*RHS + A*v on the variable-head cells, 0 on the
// others; A is the seven-point matrix, with diagonal -1 when scaled is 1.
void SPCG2E(Model& m, const float* v, float* out, float c, int scaled);
