// de45_test.cpp: the direct solver on small models built in memory, checked
// against a dense elimination of the same flow equations in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "solvers/de45.h"
#include "support/hand_model.h"

namespace {

constexpr int kDe4Unit = 19;

// The arrays the formulation routines leave for the solver.
struct Grid {
    int nc = 1, nr = 1, nl = 1;
    std::vector<int> ibound;
    std::vector<double> h;
    std::vector<float> cr, cc, cv, hcof, rhs;

    Grid(int ncol, int nrow, int nlay) : nc(ncol), nr(nrow), nl(nlay) {
        const std::size_t n = static_cast<std::size_t>(nc) * nr * nl;
        ibound.assign(n, 1);
        h.assign(n, 0.0);
        cr.assign(n, 0.0f);
        cc.assign(n, 0.0f);
        cv.assign(static_cast<std::size_t>(nc) * nr * (nl - 1), 0.0f);
        hcof.assign(n, 0.0f);
        rhs.assign(n, 0.0f);
    }
    std::size_t at(int k, int i, int j) const {
        return (static_cast<std::size_t>(k - 1) * nr + (i - 1)) * nc + (j - 1);
    }
};

// A deterministic heterogeneous model: varied conductances, a storage-like
// HCOF, a few no-flow and constant-head cells. Faces of no-flow cells carry
// no conductance, as the flow package leaves them.
Grid sampleGrid(int nc, int nr, int nl) {
    Grid g(nc, nr, nl);
    const auto n = g.ibound.size();
    for (std::size_t c = 0; c < n; ++c) {
        g.hcof[c] = -0.02f * static_cast<float>(1 + c % 3);
        g.rhs[c] = g.hcof[c] * 20.0f - 0.1f * static_cast<float>(c % 5);
        g.h[c] = 15.0;
    }
    // Constant heads at the first cell and in the middle of the last layer;
    // no-flow at the last cell and one interior cell.
    g.ibound[g.at(1, 1, 1)] = -1;
    g.h[g.at(1, 1, 1)] = 30.0;
    g.ibound[g.at(nl, (nr + 1) / 2, (nc + 1) / 2)] = -1;
    g.h[g.at(nl, (nr + 1) / 2, (nc + 1) / 2)] = 5.0;
    g.ibound[n - 1] = 0;
    if (n > 8) g.ibound[n / 3] = 0;
    for (int k = 1; k <= nl; ++k)
        for (int i = 1; i <= nr; ++i)
            for (int j = 1; j <= nc; ++j) {
                const std::size_t c = g.at(k, i, j);
                if (g.ibound[c] == 0) continue;
                const float base = 0.5f + 0.1f * static_cast<float>((c * 7) % 11);
                if (j < nc && g.ibound[c + 1] != 0) g.cr[c] = base;
                if (i < nr && g.ibound[c + nc] != 0) g.cc[c] = 1.5f * base;
                if (k < nl && g.ibound[c + static_cast<std::size_t>(nc) * nr] != 0)
                    g.cv[c] = 0.3f * base;
            }
    return g;
}

// Heads that satisfy the flow equations exactly (a dense elimination).
std::vector<double> denseHeads(const Grid& g) {
    return gridtest::denseSolve(g.nl, g.nr, g.nc, g.ibound.data(), g.h.data(), g.cr.data(),
                                g.cc.data(), g.cv.data(), g.hcof.data(), g.rhs.data());
}

// A model context with the shared arrays reserved by the basic package's
// allocation routine, the grid arrays filled in and the solver input on its
// unit.
struct Harness : vtest::HandModel {
    Harness(const Grid& g, const std::string& de4Input, int64 xsize = 200000)
        : HandModel(g.nl, g.nr, g.nc, xsize) {
        inputText(SLOT_DE4, de4Input, kDe4Unit);
        load(g);
    }
    // Copy the formulation arrays into X (keeps the current heads unless asked).
    void load(const Grid& g, bool heads = true) {
        for (int64 c = 0; c < m.NCELLS; ++c) {
            if (heads) m.D(m.LXHNEW)[c] = g.h[c];
            m.I(m.LXIBOUND)[c] = g.ibound[c];
            m.R(m.LXCR)[c] = g.cr[c];
            m.R(m.LXCC)[c] = g.cc[c];
            m.R(m.LXHCOF)[c] = g.hcof[c];
            m.R(m.LXRHS)[c] = g.rhs[c];
        }
        for (std::size_t c = 0; c < g.cv.size(); ++c) m.R(m.LXCV)[c] = g.cv[c];
    }
    void prepare() {
        DE45AL(m);
        // The run driver stops here when X is too small; so does the test.
        ASSERT_LE(m.XNEXT - 1, m.XSIZE);
        DE45RP(m);
    }
    // One time step as the run driver runs it: AP until ICONV or MXITER calls.
    void step(int kper, int kstp, float delt = 1.0f, int nsteps = 10) {
        m.KPERIOD = kper;
        m.KSTEP = kstp;
        m.DELT = delt;
        m.NSTEPS = nsteps;
        for (m.ITERNUM = 1; m.ITERNUM <= m.MXITER; ++m.ITERNUM) {
            DE45AP(m);
            if (m.ICONV == 1) break;
        }
    }
    std::vector<double> heads() const {
        return std::vector<double>(m.D(m.LXHNEW), m.D(m.LXHNEW) + m.NCELLS);
    }
    std::vector<std::string> listing() const { return records(); }
    bool listed(const std::string& record) const { return vtest::hasRecord(listing(), record); }
};

void expectHeadsNear(const std::vector<double>& got, const std::vector<double>& want, double tol,
                     const std::string& what) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < got.size(); ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " cell " << c;
}

// Three cells in a row, all variable-head: cells 1 and 3 form the upper part,
// cell 2 the lower part. Worked by hand: the matrix for the change is
// [-2 1 0; 1 -4 2; 0 2 -3] with right-hand side (-1, -2, -3).
TEST(De45, ThreeCellRowByHand) {
    Grid g(3, 1, 1);
    g.cr = {1.0f, 2.0f, 0.0f};
    g.hcof = {-1.0f, -1.0f, -1.0f};
    g.rhs = {-1.0f, -2.0f, -3.0f};
    Harness t(g, "1 0 0 0\n1 0 1.0 0.01 1\n");
    t.prepare();
    t.step(1, 1);
    Model& m = t.m;
    const De45State& s = *m.de45;
    EXPECT_EQ(s.ID4ORD, 1);
    EXPECT_EQ(s.NAUWID, 5);
    EXPECT_EQ(s.MXBW, 2);
    EXPECT_EQ(m.ICONV, 1);

    const std::int32_t* ieq = m.I(m.LXIEQNUM);
    EXPECT_EQ(ieq[0], 1);
    EXPECT_EQ(ieq[1], 3);
    EXPECT_EQ(ieq[2], 2);
    EXPECT_EQ(s.nUpper, 2);
    EXPECT_EQ(s.nLower, 1);
    EXPECT_EQ(s.band, 2);  // spread of couplings over both rows: 2 - 1 + 1

    // Multipliers replace the couplings; the lower pivot is -4 - (-1/2) - 4/3.
    const float* au = m.R(s.LXAUPPER);
    EXPECT_FLOAT_EQ(au[0], -2.0f);
    EXPECT_FLOAT_EQ(au[1], -0.5f);
    EXPECT_FLOAT_EQ(au[5], -3.0f);
    EXPECT_FLOAT_EQ(au[6], -2.0f / 3.0f);
    EXPECT_FLOAT_EQ(m.R(s.LXAL)[0], -13.0f / 6.0f);

    const auto h = t.heads();
    EXPECT_NEAR(h[0], 20.0 / 13.0, 1e-6);
    EXPECT_NEAR(h[1], 27.0 / 13.0, 1e-6);
    EXPECT_NEAR(h[2], 31.0 / 13.0, 1e-6);

    EXPECT_TRUE(
        t.listed("       2 UPPER PART EQS.         1 LOWER PART EQS.    BAND WIDTH + 1 =    2"));
    EXPECT_TRUE(
        t.listed(" MAXIMUM HEAD CHANGE IN TIME STEP  1 OF STRESS PERIOD  1 =     2.3846    "
                 " AT LAYER =  1, ROW =  1, COL=  3"));
}

// ------------------------------------------------ elimination, bit for bit ----

// The elimination and substitution written out plainly: the upper rows folded
// into the band one coupling at a time, the band factored column by column
// with every exact zero skipped, then the four substitution sweeps. Each
// expression in double in the written order, rounded once on store.
int referenceEliminate(float* AUPPER, float* AL, const std::int32_t* IUPCOL, float* D4RHS, int U,
                       int L, int E, int64 MXBW, int w, bool keep, int NAUWID) {
    auto al = [&](int k, int i) -> float& { return AL[static_cast<int64>(i - 1) * MXBW + k - 1]; };
    auto au = [&](int k, int i) -> float& {
        return AUPPER[static_cast<int64>(i - 1) * NAUWID + k - 1];
    };
    auto col = [&](int k, int i) { return IUPCOL[static_cast<int64>(i - 1) * NAUWID + k - 1]; };
    auto d = [&](int e) -> float& { return D4RHS[e - 1]; };
    if (!keep) {
        for (int i = 1; i <= U; ++i) {
            if (au(1, i) == 0.0f) return i;
            const float c1 = static_cast<float>(1.0 / double(au(1, i)));
            for (int j = 2; j <= col(1, i); ++j) {
                const int q = col(j, i);
                const float c = static_cast<float>(double(c1) * au(j, i));
                for (int p = j; p <= col(1, i); ++p) {
                    float& t = al(col(p, i) - q + 1, q - U);
                    t = static_cast<float>(double(t) - double(c) * au(p, i));
                }
                au(j, i) = c;
            }
        }
        for (int i = 1; i <= L - 1; ++i) {
            if (al(1, i) == 0.0f) return U + i;
            const float c1 = static_cast<float>(1.0 / double(al(1, i)));
            for (int j = 2; j <= w; ++j) {
                if (al(j, i) == 0.0f) continue;
                const float c = static_cast<float>(double(c1) * al(j, i));
                for (int p = j; p <= w; ++p) {
                    if (al(p, i) == 0.0f) continue;
                    float& t = al(p - j + 1, i + j - 1);
                    t = static_cast<float>(double(t) - double(c) * al(p, i));
                }
                al(j, i) = c;
            }
        }
        if (L >= 1 && al(1, L) == 0.0f) return E;
    }
    for (int i = 1; i <= U; ++i) {
        for (int j = 2; j <= col(1, i); ++j)
            d(col(j, i)) = static_cast<float>(double(d(col(j, i))) - double(au(j, i)) * d(i));
        d(i) = static_cast<float>(double(d(i)) / au(1, i));
    }
    if (L >= 1) {
        for (int i = 1; i <= L - 1; ++i) {
            for (int j = 2; j <= w; ++j)
                if (al(j, i) != 0.0f)
                    d(U + i + j - 1) =
                        static_cast<float>(double(d(U + i + j - 1)) - double(al(j, i)) * d(U + i));
            d(U + i) = static_cast<float>(double(d(U + i)) / al(1, i));
        }
        d(E) = static_cast<float>(double(d(E)) / al(1, L));
        for (int e = E - 1; e >= U + 1; --e)
            for (int j = 2; j <= w; ++j)
                if (al(j, e - U) != 0.0f)
                    d(e) = static_cast<float>(double(d(e)) - double(al(j, e - U)) * d(e + j - 1));
    }
    for (int i = U; i >= 1; --i)
        for (int j = 2; j <= col(1, i); ++j)
            d(i) = static_cast<float>(double(d(i)) - double(au(j, i)) * d(col(j, i)));
    return 0;
}

// A system shaped like the solver's: U diagonal upper rows, each coupled to a
// few lower equations (ascending, within the band), and a lower band holding
// only its diagonal and some direct couplings, the rest exact zeros that the
// elimination fills in. Values from a fixed-seed generator, diagonals
// negative and dominant.
struct BandSystem {
    int U, L, w;
    int64 MXBW;
    int NAUWID = 7;
    std::vector<float> aupper, al, rhs;
    std::vector<std::int32_t> iupcol;

    BandSystem(int u, int l, int band, int64 mxbw, unsigned seed)
        : U(u), L(l), w(band), MXBW(mxbw) {
        unsigned x = seed;
        auto next = [&x] {
            x = x * 1664525u + 1013904223u;
            return static_cast<float>((x >> 8) & 0xffff) / 65536.0f;  // [0, 1)
        };
        aupper.assign(static_cast<std::size_t>(U) * NAUWID, 0.0f);
        iupcol.assign(static_cast<std::size_t>(U) * NAUWID, 0);
        al.assign(static_cast<std::size_t>(L) * MXBW, 0.0f);
        rhs.resize(static_cast<std::size_t>(U + L));
        for (int i = 0; i < U; ++i) {
            const int first = static_cast<int>(next() * static_cast<float>(L));
            const int span = std::min(w - 1, L - 1 - first);
            const int cnt = L == 0 ? 0 : 1 + static_cast<int>(next() * 5.0f);
            std::vector<int> q;
            for (int t = 0; t < cnt; ++t)
                q.push_back(first + static_cast<int>(next() * static_cast<float>(span + 1)));
            std::sort(q.begin(), q.end());
            q.erase(std::unique(q.begin(), q.end()), q.end());
            float* a = &aupper[static_cast<std::size_t>(i) * NAUWID];
            std::int32_t* c = &iupcol[static_cast<std::size_t>(i) * NAUWID];
            a[0] = -1.0f - 6.0f * next();
            c[0] = static_cast<std::int32_t>(q.size()) + 1;
            for (std::size_t t = 0; t < q.size(); ++t) {
                c[t + 1] = U + 1 + q[t];
                a[t + 1] = 0.1f + next();
            }
        }
        for (int i = 0; i < L; ++i) {
            float* c = &al[static_cast<std::size_t>(i) * MXBW];
            c[0] = -8.0f - 4.0f * next();
            for (int j = 1; j < w && i + j < L; j += 1 + static_cast<int>(next() * 9.0f))
                c[j] = next();
        }
        for (float& r : rhs) r = next() * 10.0f - 5.0f;
    }
};

void expectSameBits(const std::vector<float>& got, const std::vector<float>& want,
                    const char* what) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t n = 0; n < got.size(); ++n)
        ASSERT_EQ(std::memcmp(&got[n], &want[n], sizeof(float)), 0)
            << what << "[" << n << "]: " << got[n] << " against " << want[n];
}

// SDE45S against the plain elimination on the same systems: every element of
// AUPPER, AL (padding included) and D4RHS bit for bit, and the same return.
// A second solve with the kept factors and a new right-hand side, and zero
// pivots in the upper part, inside the band and at its last equation.
TEST(De45, EliminationMatchesPlainTranscriptionBitForBit) {
    struct Case {
        const char* name;
        int U, L, w;
        int64 MXBW;
        int zeroUpper, zeroLower;  // 1-based row whose pivot is made 0 (0: none)
    };
    const Case cases[] = {
        {"wide band", 400, 380, 61, 64, 0, 0},
        {"band of one", 20, 30, 1, 3, 0, 0},
        {"no lower part", 15, 0, 1, 1, 0, 0},
        {"narrow band, long", 900, 1000, 9, 9, 0, 0},
        {"zero upper pivot", 50, 60, 12, 12, 17, 0},
        {"zero pivot in the band", 50, 60, 12, 12, 0, 1},
        {"zero last pivot", 50, 60, 12, 12, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandSystem sys(c.U, c.L, c.w, c.MXBW, 12345u + static_cast<unsigned>(c.U));
        if (c.zeroUpper > 0)
            sys.aupper[static_cast<std::size_t>(c.zeroUpper - 1) * sys.NAUWID] = 0.0f;
        if (c.zeroLower > 0) {
            // Nothing may change this pivot before it is used.
            for (int i = 0; i < c.U; ++i) {
                std::int32_t* col = &sys.iupcol[static_cast<std::size_t>(i) * sys.NAUWID];
                if (col[0] > 1 && col[1] <= c.U + c.zeroLower) col[0] = 1;
            }
            for (int i = 0; i < c.zeroLower - 1; ++i)
                for (int j = 1; j < c.w; ++j)
                    sys.al[static_cast<std::size_t>(i) * c.MXBW + j] = 0.0f;
            sys.al[static_cast<std::size_t>(c.zeroLower - 1) * c.MXBW] = 0.0f;
        }
        BandSystem ref = sys;
        const int E = c.U + c.L;
        const int got = SDE45S(sys.aupper.data(), sys.al.data(), sys.iupcol.data(), sys.rhs.data(),
                               c.U, c.L, E, c.MXBW, c.w, false, sys.NAUWID);
        const int want =
            referenceEliminate(ref.aupper.data(), ref.al.data(), ref.iupcol.data(), ref.rhs.data(),
                               c.U, c.L, E, c.MXBW, c.w, false, ref.NAUWID);
        EXPECT_EQ(got, want);
        const int expected = c.zeroUpper > 0   ? c.zeroUpper
                             : c.zeroLower > 0 ? c.U + c.zeroLower
                                               : 0;
        EXPECT_EQ(got, expected);
        expectSameBits(sys.aupper, ref.aupper, "AUPPER");
        expectSameBits(sys.al, ref.al, "AL");
        expectSameBits(sys.rhs, ref.rhs, "D4RHS");
        if (got != 0) continue;
        for (std::size_t n = 0; n < sys.rhs.size(); ++n)
            sys.rhs[n] = ref.rhs[n] = 0.5f * static_cast<float>(n % 7) - 1.0f;
        SDE45S(sys.aupper.data(), sys.al.data(), sys.iupcol.data(), sys.rhs.data(), c.U, c.L, E,
               c.MXBW, c.w, true, sys.NAUWID);
        referenceEliminate(ref.aupper.data(), ref.al.data(), ref.iupcol.data(), ref.rhs.data(), c.U,
                           c.L, E, c.MXBW, c.w, true, ref.NAUWID);
        expectSameBits(sys.rhs, ref.rhs, "D4RHS with kept factors");
    }
}

// Every loop order of the numbering, reached by the grid's proportions, on a
// 3-D (or 2-D) model with no-flow and constant-head cells, in each mode.
TEST(De45, LoopOrdersAgreeWithDenseSolve) {
    struct Case {
        int nc, nr, nl, order, nauwid;
        long mxbw;
        const char* input;
    };
    // Cells taken out of the numbering widen the band beyond the default
    // (which fits the full grid), so the solves give MXBW themselves.
    const char* kNoIter = "1 0 0 30\n1 0 1.0 0.001 1\n";
    const char* kInternal = "20 0 0 30\n1 0 1.0 1e-5 1\n";
    const char* kExternal = "30 0 0 30\n3 0 0.8 1e-5 1\n";
    const Case cases[] = {
        {5, 4, 2, 1, 7, 4 * 2 + 1, kNoIter},   {4, 5, 2, 2, 7, 4 * 2 + 1, kInternal},
        {5, 2, 4, 3, 7, 2 * 4 + 1, kExternal}, {4, 2, 5, 4, 7, 4 * 2 + 1, kNoIter},
        {2, 5, 4, 5, 7, 2 * 4 + 1, kInternal}, {2, 4, 5, 6, 7, 4 * 2 + 1, kExternal},
        {7, 4, 1, 1, 5, 4 * 1 + 1, kInternal}, {6, 1, 3, 3, 5, 1 * 3 + 1, kNoIter},
        {1, 3, 5, 6, 5, 3 * 1 + 1, kExternal},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.nc) + "x" + std::to_string(c.nr) + "x" +
                                 std::to_string(c.nl) + " " + c.input;
        const Grid g = sampleGrid(c.nc, c.nr, c.nl);
        Grid full(c.nc, c.nr, c.nl);
        for (auto& v : full.hcof) v = -1.0f;
        Harness defaults(full, "1 0 0 0\n1 0 1.0 0.001 1\n");
        defaults.prepare();
        const De45State& d = *defaults.m.de45;
        EXPECT_EQ(d.ID4ORD, c.order) << name;
        EXPECT_EQ(d.NAUWID, c.nauwid) << name;
        EXPECT_EQ(d.MXBW, c.mxbw) << name;
        // The default band fits the full grid exactly.
        defaults.step(1, 1);
        EXPECT_EQ(defaults.m.de45->band, c.mxbw) << name;

        Harness t(g, c.input);
        t.prepare();
        const De45State& s = *t.m.de45;
        t.step(1, 1);
        EXPECT_EQ(t.m.ICONV, 1) << name;
        expectHeadsNear(t.heads(), denseHeads(g), 2e-4, name);

        // Upper equations are the odd planes, and each lists its couplings in
        // ascending order.
        const std::int32_t* ieq = t.m.I(t.m.LXIEQNUM);
        const std::int32_t* col = t.m.I(s.LXIUPCOL);
        for (int k = 1; k <= c.nl; ++k)
            for (int i = 1; i <= c.nr; ++i)
                for (int j = 1; j <= c.nc; ++j) {
                    const int n = ieq[g.at(k, i, j)];
                    if (n == 0) continue;
                    EXPECT_EQ(n <= s.nUpper, (k + i + j) % 2 == 1) << name;
                    if (n > s.nUpper) continue;
                    const std::int32_t* row = col + static_cast<std::ptrdiff_t>(n - 1) * s.NAUWID;
                    for (int p = 2; p < row[0]; ++p) EXPECT_LT(row[p - 1], row[p]) << name;
                }
    }
}

// Models whose lower (or upper) part is empty or that have no unknowns at all.
TEST(De45, TinyModelsSolveDirectly) {
    struct Case {
        const char* name;
        int nc;
        std::vector<int> ibound;
        int upper, lower;
    };
    const Case cases[] = {
        {"one upper cell", 1, {1}, 1, 0},
        {"one lower cell", 2, {-1, 1}, 0, 1},
        {"two uncoupled upper cells", 3, {1, -1, 1}, 2, 0},
        {"no unknowns", 2, {-1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        Grid g(c.nc, 1, 1);
        g.ibound = c.ibound;
        for (int j = 0; j < c.nc; ++j) {
            g.hcof[j] = -0.5f;
            g.rhs[j] = -2.0f - j;
            g.h[j] = c.ibound[j] < 0 ? 7.0 : 1.0;
            if (j + 1 < c.nc) g.cr[j] = 0.25f;
        }
        Harness t(g, "1 0 0 0\n1 0 1.0 0.01 1\n");
        t.prepare();
        t.step(1, 1);
        EXPECT_EQ(t.m.de45->nUpper, c.upper) << c.name;
        EXPECT_EQ(t.m.de45->nLower, c.lower) << c.name;
        EXPECT_EQ(t.m.de45->band, 1) << c.name;
        EXPECT_EQ(t.m.ICONV, 1) << c.name;
        expectHeadsNear(t.heads(), denseHeads(g), 1e-5, c.name);
    }
}

// The keep flag substitutes with the stored factors: same heads as a fresh
// elimination for a new right-hand side; a new matrix with the same IBOUND is
// not noticed; a cell that changes state forces a new elimination.
TEST(De45, KeepFlagReusesFactorsUntilIboundChanges) {
    const std::string input = "1 0 0 30\n1 0 1.0 0.001 1\n";
    Grid g = sampleGrid(6, 5, 2);
    Harness kept(g, input);
    kept.prepare();
    kept.step(1, 1);
    EXPECT_TRUE(kept.m.de45->factored);

    // Step 2: only the right-hand side changes.
    Grid g2 = g;
    for (auto& r : g2.rhs) r -= 0.05f;
    kept.load(g2, false);
    const std::vector<double> start = kept.heads();
    kept.step(1, 2);
    Grid fresh2 = g2;
    fresh2.h = start;
    Harness fresh(fresh2, input);
    fresh.prepare();
    fresh.step(1, 1);
    EXPECT_EQ(kept.heads(), fresh.heads());

    // Step 3: a conductance changes but IBOUND does not: the old factors are
    // used, so the heads differ from a fresh elimination of the new matrix.
    Grid g3 = g2;
    g3.cr[g3.at(1, 2, 2)] *= 4.0f;
    kept.load(g3, false);
    Grid fresh3 = g3;
    fresh3.h = kept.heads();
    kept.step(1, 3);
    Harness freshB(fresh3, input);
    freshB.prepare();
    freshB.step(1, 1);
    EXPECT_NE(kept.heads(), freshB.heads());

    // Step 4: a variable cell becomes no-flow: re-eliminated, with the new
    // sizes on the listing.
    Grid g4 = g3;
    const std::size_t dry = g4.at(2, 3, 4);
    g4.ibound[dry] = 0;
    kept.load(g4, false);
    Grid fresh4 = g4;
    fresh4.h = kept.heads();
    kept.step(1, 4);
    Harness freshC(fresh4, input);
    freshC.prepare();
    freshC.step(1, 1);
    EXPECT_EQ(kept.heads(), freshC.heads());
    int sizeLines = 0;
    for (const auto& r : kept.listing())
        if (r.find("UPPER PART EQS.") != std::string::npos) ++sizeLines;
    EXPECT_EQ(sizeLines, 2);
}

// Which calls keep the elimination: IFREQ 1 across stress periods at the same
// DELT, IFREQ 2 never at the first step of a period, any IFREQ when DELT changes.
TEST(De45, KeepFlagSchedule) {
    struct Call {
        int kper, kstp;
        float delt;
        bool keeps;
    };
    struct Case {
        int ifreq;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {1, {{1, 1, 1.0f, false}, {1, 2, 1.0f, true}, {2, 1, 1.0f, true}, {2, 2, 1.5f, false}}},
        {2, {{1, 1, 1.0f, false}, {1, 2, 1.0f, true}, {2, 1, 1.0f, false}, {2, 2, 1.0f, true}}},
    };
    for (const Case& c : cases) {
        Grid g = sampleGrid(4, 3, 2);
        Harness t(g, "1 0 0 30\n" + std::to_string(c.ifreq) + " 0 1.0 0.001 1\n");
        t.prepare();
        float factor = 1.0f;
        for (const Call& call : c.calls) {
            // A new conductance at every call: a kept elimination ignores it,
            // so agreement with a fresh elimination tells whether it was kept.
            Grid gi = g;
            factor += 0.5f;
            gi.cc[gi.at(1, 2, 2)] *= factor;
            t.load(gi, false);
            gi.h = t.heads();
            t.step(call.kper, call.kstp, call.delt);
            Harness fresh(gi, "1 0 0 30\n3 0 1.0 0.001 1\n");
            fresh.prepare();
            fresh.step(1, 1);
            EXPECT_EQ(t.heads() != fresh.heads(), call.keeps)
                << "IFREQ " << c.ifreq << " period " << call.kper << " step " << call.kstp;
        }
    }
}

// Each storage limit too small for the model gives its message and stops.
TEST(De45, StorageLimitsStop) {
    struct Case {
        const char* input;
        std::vector<std::string> records;
    };
    // 4 x 3 x 1, all variable: 6 upper, 6 lower equations, band width + 1 4.
    const Case cases[] = {
        {"1 5 0 0\n1 0 1.0 0.01 1\n",
         {" INSUFFICIENT MEMORY FOR DE4 SOLVER:", " MXUP MUST BE AT LEAST       6",
          " MXLOW MUST BE AT LEAST       6"}},
        {"1 0 5 0\n1 0 1.0 0.01 1\n",
         {" INSUFFICIENT MEMORY FOR DE4 SOLVER:", " MXUP MUST BE AT LEAST       6",
          " MXLOW MUST BE AT LEAST       6"}},
        {"1 0 0 3\n1 0 1.0 0.01 1\n",
         {"       6 UPPER PART EQS.         6 LOWER PART EQS.    BAND WIDTH + 1 =    4",
          " INSUFFICIENT MEMORY FOR DE4 SOLVER:", " MXBW MUST BE AT LEAST    4"}},
    };
    for (const Case& c : cases) {
        Grid g(4, 3, 1);
        for (std::size_t n = 0; n < g.ibound.size(); ++n) {
            g.hcof[n] = -1.0f;
            g.cr[n] = (n % 4 == 3) ? 0.0f : 1.0f;
            g.cc[n] = n < 8 ? 1.0f : 0.0f;
        }
        Harness t(g, c.input);
        t.prepare();
        try {
            t.step(1, 1);
            ADD_FAILURE() << c.input << ": no stop";
        } catch (const OrderlyStop& e) {
            EXPECT_NE(e.status, 0);
        }
        const auto lst = t.listing();
        ASSERT_GE(lst.size(), c.records.size());
        const std::vector<std::string> tail(
            lst.end() - static_cast<std::ptrdiff_t>(c.records.size()), lst.end());
        EXPECT_EQ(tail, c.records) << c.input;
    }
}

// A variable cell joined to nothing, with no storage term, has a zero pivot:
// the run stops naming the cell instead of producing infinite heads.
TEST(De45, ZeroPivotStopsNamingTheCell) {
    Grid g = sampleGrid(4, 3, 2);
    const std::size_t lone = g.at(2, 2, 3);
    g.hcof[lone] = 0.0f;
    g.cr[lone] = g.cr[lone - 1] = 0.0f;
    g.cc[lone] = g.cc[lone - 4] = 0.0f;
    g.cv[lone - 12] = 0.0f;
    Harness t(g, "1 0 0 30\n3 0 1.0 0.01 1\n");
    t.prepare();
    EXPECT_THROW(t.step(1, 1), OrderlyStop);
    const std::string last = t.listing().back();
    EXPECT_NE(last.find("ZERO PIVOT"), std::string::npos) << last;
    EXPECT_NE(last.find("LAYER   2, ROW    2, COLUMN    3"), std::string::npos) << last;
}

// A head change that is not finite never counts as converged, even in the
// mode that otherwise always converges after its one solve.
TEST(De45, NonFiniteChangeIsNotConverged) {
    for (const char* input : {"1 0 0 30\n1 0 1.0 0.01 1\n", "3 0 0 30\n3 0 1.0 0.01 1\n"}) {
        Grid g = sampleGrid(4, 3, 2);
        g.h[0] = INFINITY;  // a constant-head cell
        Harness t(g, input);
        t.prepare();
        t.step(1, 1);
        EXPECT_EQ(t.m.ICONV, 0) << input;
    }
}

// Allocation report and the echo of the settings for each mode.
TEST(De45, AllocationAndSettingsEcho) {
    Grid g(10, 5, 2);
    Harness t(g, "3 0 0 0\n3 0 0.0 0.01 -2\n");
    t.prepare();
    const Model& m = t.m;
    const De45State& s = *m.de45;
    EXPECT_EQ(s.MXUP, 50);
    EXPECT_EQ(s.MXLOW, 50);
    EXPECT_EQ(s.MXBW, 11);
    EXPECT_EQ(m.MXITER, 3);
    EXPECT_EQ(m.NINTIT, 1);
    EXPECT_FLOAT_EQ(m.ACCFAC, 1.0f);
    const int64 used = 2 * 7 * 50 + 11 * 50 + 100 + 100 + 3 * 3 + 3;
    const std::vector<std::string> want = {
        " ",
        " DE45 -- D4 DIRECT SOLUTION PACKAGE, VERSION 5, 1/10/95  INPUT READ FROM UNIT 19",
        " MAXIMUM ITERATIONS (EXTERNAL OR INTERNAL) =  3",
        " MAXIMUM EQUATIONS IN UPPER PART OF [A]:     50",
        " MAXIMUM EQUATIONS IN LOWER PART OF [A]:     50",
        " MAXIMUM BAND WIDTH OF [AL] PLUS 1:   11",
        " " + fmtI(used, 10) + " ELEMENTS IN X ARRAY ARE USED BY DE4",
        " " + fmtI(m.XNEXT - 1, 10) + " ELEMENTS OF X ARRAY USED OUT OF     200000",
        " ",
        "                     SOLUTION BY D4 DIRECT SOLVER WITH EXTERNAL ITERATION",
        "                     " + std::string(52, '-'),
        "",
        " MAXIMUM ITERATIONS =  3",
        " RELAXATION-ACCELERATION PARAMETER =  1.000000",
        " HEAD CHANGE CRITERION FOR CLOSURE =    0.10000E-01",
        " D4 PRINTOUT INTERVAL = 999",
        " NON-LINEAR PROBLEM -- [A] MATRIX ELIMINATED EVERY TIME EQUATIONS ARE REFORMULATED",
    };
    EXPECT_EQ(t.listing(), want);

    struct Mode {
        const char* input;
        int mxiter, nintit;
        const char* heading;
        const char* last;
    };
    const Mode modes[] = {
        {"0 0 0 0\n2 2 0.5 0.01 5\n", 1, 1, "WITH NO ITERATION",
         " LINEAR PROBLEM -- [A] MATRIX ELIMINATED ONLY WHEN IT CHANGES -- IFREQ=2"},
        {"7 0 0 0\n1 1 0.5 0.01 5\n", 1, 7, "WITH INTERNAL ITERATION",
         " LINEAR PROBLEM -- [A] MATRIX ELIMINATED ONLY WHEN IT CHANGES -- IFREQ=1"},
    };
    for (const Mode& mode : modes) {
        Harness h(g, mode.input);
        h.prepare();
        EXPECT_EQ(h.m.MXITER, mode.mxiter) << mode.input;
        EXPECT_EQ(h.m.NINTIT, mode.nintit) << mode.input;
        const auto lst = h.listing();
        EXPECT_TRUE(h.listed("                     SOLUTION BY D4 DIRECT SOLVER " +
                             std::string(mode.heading)));
        EXPECT_EQ(lst.back(), mode.last);
    }
    Harness silent(g, "0 0 0 0\n3 2 0.5 0.01 5\n");
    silent.prepare();
    EXPECT_FLOAT_EQ(silent.m.ACCFAC, 1.0f);
    EXPECT_TRUE(silent.listed(" PRINTOUT OF MAXIMUM HEAD CHANGE WILL BE SUPPRESSED"));
}

TEST(De45, InvalidIfreqStops) {
    for (int ifreq : {0, 4}) {
        Harness t(Grid(3, 2, 1), "1 0 0 0\n" + std::to_string(ifreq) + " 0 1.0 0.01 1\n");
        DE45AL(t.m);
        EXPECT_THROW(DE45RP(t.m), OrderlyStop);
        const auto lst = t.listing();
        EXPECT_EQ(lst.back(), " INVALID VALUE FOR IFREQ PARAMETER:" + fmtI(ifreq, 8));
        EXPECT_EQ(lst[lst.size() - 2], " ");
    }
}

// Iteration summaries: count line, separator at step 1, the table by the
// print-interval rule, and the printing limit.
TEST(De45, IterationSummaries) {
    struct Case {
        const char* input;
        int kstep, nsteps;
        bool separator, table;
        const char* count;  // text after the count, empty when nothing is printed
    };
    const Case cases[] = {
        {"5 0 0 30\n3 0 1.0 1e-4 2\n", 1, 5, true, false, " EXTERNAL ITERATIONS FOR TIME STEP   1"},
        {"5 0 0 30\n3 0 1.0 1e-4 2\n", 2, 5, false, true, " EXTERNAL ITERATIONS FOR TIME STEP   2"},
        {"5 0 0 30\n3 0 1.0 1e-4 2\n", 5, 5, false, true, " EXTERNAL ITERATIONS FOR TIME STEP   5"},
        {"5 0 0 30\n1 0 1.0 1e-4 2\n", 3, 5, false, false,
         " INTERNAL ITERATIONS FOR TIME STEP   3"},
        {"5 0 0 30\n1 1 1.0 1e-4 2\n", 2, 5, false, false,
         " INTERNAL ITERATIONS FOR TIME STEP   2"},
        {"5 0 0 30\n3 2 1.0 1e-4 2\n", 2, 5, false, false, ""},
    };
    for (const Case& c : cases) {
        Grid g = sampleGrid(5, 4, 2);
        Harness t(g, c.input);
        t.prepare();
        const std::size_t before = t.listing().size();
        t.step(1, c.kstep, 1.0f, c.nsteps);
        const auto lst = t.listing();
        std::vector<std::string> out(lst.begin() + static_cast<std::ptrdiff_t>(before), lst.end());
        // The sizes line of the first elimination comes first.
        ASSERT_GE(out.size(), 2u) << c.input;
        out.erase(out.begin(), out.begin() + 2);
        if (*c.count == 0) {
            EXPECT_TRUE(out.empty()) << c.input;
            continue;
        }
        std::size_t at = 0;
        if (c.separator) {
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(out[at++], " ") << c.input;
        }
        ASSERT_GT(out.size(), at) << c.input;
        const std::string& countLine = out[at++];
        EXPECT_EQ(countLine.substr(6), std::string(c.count) + " IN STRESS PERIOD  1") << c.input;
        const int iterations = std::stoi(countLine.substr(0, 6));
        EXPECT_GE(iterations, 2) << c.input;
        if (!c.table) {
            EXPECT_EQ(out.size(), at) << c.input;
            continue;
        }
        const float* dh = t.m.R(t.m.LXDHHIST);
        const std::int32_t* loc = t.m.I(t.m.LXLOCHIS);
        std::vector<std::string> table = {
            " ", " MAXIMUM HEAD CHANGE FOR EACH ITERATION:", " ",
            "   HEAD CHANGE  LAY,ROW,COL  HEAD CHANGE  LAY,ROW,COL  HEAD CHANGE  LAY,ROW,COL",
            " " + std::string(79, '-')};
        std::string rec;
        for (int n = 0; n < iterations; ++n) {
            if (n % 3 == 0) rec = "  ";
            rec += "  " + fmtG(dh[n], 10, 3, true) + " (" + fmtI(loc[3 * n], 3) + "," +
                   fmtI(loc[3 * n + 1], 3) + "," + fmtI(loc[3 * n + 2], 3) + ")";
            if (n % 3 == 2 || n == iterations - 1) table.push_back(rec);
        }
        table.push_back(" ");
        table.push_back(" ");
        EXPECT_EQ(
            std::vector<std::string>(out.begin() + static_cast<std::ptrdiff_t>(at), out.end()),
            table)
            << c.input;
    }
}

}  // namespace
