// vorlane_bench: timing harness for the solvers and for whole runs.
//
//   vorlane_bench solvers DIR [--target E] [--runs N] [--only A|B] [--reference iterative]
//       Assembles the steady system of the model in DIR once per solver
//       through the program's own basic, flow and well routines, then solves
//       that same system with PCG2AP (three preconditioners), SIP5AP, SOR5AP,
//       DE45AP, Eigen's ConjugateGradient with IncompleteCholesky, hypre's
//       AMG-preconditioned CG (tuned and untuned) and a sparse direct
//       factorisation (the reference head). Each iterative solver's closure
//       is set to the loosest value of a ladder (decades, refined by steps of
//       sqrt 2) whose largest head difference from the reference is within E
//       (default 1e-3); then every row is solved N times (default 3) in
//       turn, one solve of each row after the other, and the medians are
//       reported. --only A|B keeps the rows whose name holds A or B (the
//       reference is always solved). --reference iterative takes the
//       reference head from CG with incomplete Cholesky at a relative
//       residual of 1e-12 instead of the direct solve (for systems too large
//       to factorise). It also measures the machine (bandwidth, division,
//       addition latency, clock) and prints the bound of the
//       conjugate-gradient iteration on it.
//
//   vorlane_bench transient DIR [--runs N]
//       Runs the transient model in DIR (name file pcg.nam) through the
//       driver's own call sequence (runModel), with clocks around each group
//       of calls: solver, formulation, budget, output, set-up.
//
// Eigen and hypre live only here. Heap allocations are counted by replacing
// the global operator new, so the harness can tell how many a solver call
// makes.
#include <unistd.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#ifdef VORLANE_HYPRE
#include <HYPRE.h>
#include <HYPRE_krylov.h>
#include <HYPRE_parcsr_ls.h>
#include <mpi.h>
#endif
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundaries/wel5.h"
#include "driver/vorlmain.h"
#include "flow/bcf5.h"
#include "framework/bas5.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "solvers/de45.h"
#include "solvers/pcg2.h"
#include "solvers/sip5.h"
#include "solvers/sor5.h"

// ------------------------------------------------------- allocation count ----

static std::atomic<long> gAllocations{0};

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The program's own work array. A model whose solver needs more (the
// direct solver's band, the larger systems) is run with a work array of the
// size it needs, and its rows say so: the program itself would stop with "X
// ARRAY MUST BE DIMENSIONED LARGER".
constexpr int64 kProgramX = 1'500'000;

enum class Kind { PCG, SIP, SOR, DE4 };

const char* nameFile(Kind k) {
    switch (k) {
        case Kind::PCG: return "pcg.nam";
        case Kind::SIP: return "sip.nam";
        case Kind::SOR: return "sor.nam";
        case Kind::DE4: return "de4.nam";
    }
    return "";
}

// Ends a run when it reaches its first solver call: the model then holds
// the first time step's system as the formulation leaves it.
struct StopAtFirstSolve final : RunObserver {
    struct Reached {};
    void enter(RunPhase phase) override {
        if (phase == RunPhase::Solver) throw Reached{};
    }
};

// One model run by the driver's own call sequence up to its first solver
// call, with the program's work array or, when the model needs more, one of
// the size it needs.
struct Session {
    Units units;
    std::unique_ptr<Model> m;
    int64 needed = 0;         // elements of X the model reserves
    bool programFits = true;  // within the program's own work array

    explicit Session(const std::string& nam) {
        if (!start(nam, kProgramX)) {
            programFits = false;
            const int64 size = m->XNEXT - 1;
            m.reset();
            units.closeAll();
            if (!start(nam, size)) throw std::runtime_error("the work array is still too small");
        }
        needed = m->XNEXT - 1;
    }
    ~Session() {
        m.reset();
        units.closeAll();
    }

private:
    // False when the run stopped because the work array is too small.
    bool start(const std::string& nam, int64 xsize) {
        units.open(kNameFileUnit, nam, Form::Formatted, Access::Sequential, 0, Status::Old);
        m = std::make_unique<Model>(units, xsize);
        StopAtFirstSolve stop;
        try {
            runModel(*m, &stop);
        } catch (const StopAtFirstSolve::Reached&) {
            return true;
        } catch (const OrderlyStop&) {
            if (m->XNEXT - 1 > m->XSIZE) return false;
            throw;
        }
        throw std::runtime_error(nam + ": the run reached no solver call");
    }
};

// What the FM routines build in every iteration.
void formulate(Model& m) {
    BAS5FM(m);
    if (m.PKGUNIT[SLOT_BCF] > 0) BCF5FM(m);
    if (m.PKGUNIT[SLOT_WEL] > 0) WEL5FM(m);
}

// The arrays a solver sees, as the formulation leaves them before the first
// solver call of the first time step.
struct Snapshot {
    std::vector<double> HNEW;
    std::vector<std::int32_t> IBOUND;
    std::vector<float> CR, CC, CV, HCOF, RHS;
};

Snapshot take(Model& m) {
    const int64 n = m.NCELLS, ncv = int64{m.NCOLS} * m.NROWS * (m.NLAYS - 1);
    Snapshot s;
    s.HNEW.assign(m.D(m.LXHNEW), m.D(m.LXHNEW) + n);
    s.IBOUND.assign(m.I(m.LXIBOUND), m.I(m.LXIBOUND) + n);
    s.CR.assign(m.R(m.LXCR), m.R(m.LXCR) + n);
    s.CC.assign(m.R(m.LXCC), m.R(m.LXCC) + n);
    s.CV.assign(m.R(m.LXCV), m.R(m.LXCV) + ncv);
    s.HCOF.assign(m.R(m.LXHCOF), m.R(m.LXHCOF) + n);
    s.RHS.assign(m.R(m.LXRHS), m.R(m.LXRHS) + n);
    return s;
}

void restore(Model& m, const Snapshot& s) {
    std::copy(s.HNEW.begin(), s.HNEW.end(), m.D(m.LXHNEW));
    std::copy(s.IBOUND.begin(), s.IBOUND.end(), m.I(m.LXIBOUND));
    std::copy(s.CR.begin(), s.CR.end(), m.R(m.LXCR));
    std::copy(s.CC.begin(), s.CC.end(), m.R(m.LXCC));
    std::copy(s.CV.begin(), s.CV.end(), m.R(m.LXCV));
    std::copy(s.HCOF.begin(), s.HCOF.end(), m.R(m.LXHCOF));
    std::copy(s.RHS.begin(), s.RHS.end(), m.R(m.LXRHS));
}

bool sameSystem(const Snapshot& a, const Snapshot& b) {
    return a.HNEW == b.HNEW && a.IBOUND == b.IBOUND && a.CR == b.CR && a.CC == b.CC &&
           a.CV == b.CV && a.HCOF == b.HCOF && a.RHS == b.RHS;
}

// ------------------------------------------------------------ the system ----

// The same equations as a symmetric positive definite matrix in the
// variable-head cells: sum_m c(n,m)*(h(m) - h(n)) + HCOF(n)*h(n) = RHS(n)
// becomes (sum c - HCOF)*h(n) - sum_{m variable} c*h(m)
//        = -RHS(n) + sum_{m constant head} c*h(m).
struct Linear {
    std::vector<int64> cellOf;   // unknown -> cell
    std::vector<int64> unknown;  // cell -> unknown or -1
    Eigen::SparseMatrix<double> A;
    Eigen::VectorXd b, start;
};

Linear linearSystem(const Model& m, const Snapshot& s) {
    const int64 nc = m.NCOLS, nr = m.NROWS, nl = m.NLAYS, nlayer = nc * nr, n = m.NCELLS;
    Linear L;
    L.unknown.assign(n, -1);
    for (int64 c = 0; c < n; ++c)
        if (s.IBOUND[c] > 0) {
            L.unknown[c] = static_cast<int64>(L.cellOf.size());
            L.cellOf.push_back(c);
        }
    const int64 N = static_cast<int64>(L.cellOf.size());
    std::vector<Eigen::Triplet<double>> t;
    t.reserve(7 * N);
    L.b.resize(N);
    L.start.resize(N);
    for (int64 u = 0; u < N; ++u) {
        const int64 c = L.cellOf[u];
        const int64 k = c / nlayer, i = (c % nlayer) / nc, j = c % nc;
        double diag = -double(s.HCOF[c]);
        double rhs = -double(s.RHS[c]);
        auto face = [&](bool present, int64 other, float cond) {
            if (!present || cond == 0.0f || s.IBOUND[other] == 0) return;
            diag += cond;
            if (s.IBOUND[other] > 0)
                t.emplace_back(u, L.unknown[other], -double(cond));
            else
                rhs += double(cond) * s.HNEW[other];
        };
        face(j > 0, c - 1, j > 0 ? s.CR[c - 1] : 0.0f);
        face(j < nc - 1, c + 1, s.CR[c]);
        face(i > 0, c - nc, i > 0 ? s.CC[c - nc] : 0.0f);
        face(i < nr - 1, c + nc, s.CC[c]);
        face(k > 0, c - nlayer, k > 0 ? s.CV[c - nlayer] : 0.0f);
        face(k < nl - 1, c + nlayer, k < nl - 1 ? s.CV[c] : 0.0f);
        t.emplace_back(u, u, diag);
        L.b[u] = rhs;
        L.start[u] = s.HNEW[c];
    }
    L.A.resize(N, N);
    L.A.setFromTriplets(t.begin(), t.end());
    L.A.makeCompressed();
    return L;
}

double maxDifference(const Linear& L, const double* head, const Eigen::VectorXd& ref) {
    double e = 0.0;
    for (std::size_t u = 0; u < L.cellOf.size(); ++u)
        e = std::max(e, std::fabs(head[L.cellOf[u]] - ref[static_cast<Eigen::Index>(u)]));
    return e;
}

// ---------------------------------------------------------------- results ----

struct Result {
    std::string name, closure;
    int iterations = 0;
    bool converged = false;
    double seconds = 0.0, error = 0.0;
    double setupSeconds = 0.0;  // factorisation share where the solver has one
    long allocations = 0;       // heap allocations during the timed solve
    long quietAllocations = 0;  // of those, in calls that neither began nor ended the solve
    double closureValue = 0.0;  // the closure chosen for equal accuracy
    int calls = 0;              // solver calls (outer iterations)
};

// ------------------------------------------------- the program's solvers ----

struct ProgramSolver {
    Kind kind;
    int IPRECON = 1;  // PCG only
    std::string label;
};

// Solve the snapshot once with the closure `dh` (PCG: RESLIM = 100*dh, so
// the residual bound matches a head change dh in a cell of median
// transmissivity). Returns iterations, time in the solver calls, error.
Result solveOnce(Session& S, const Snapshot& snap, const ProgramSolver& ps, double dh,
                 const Linear& L, const Eigen::VectorXd& ref, int sipSeedSource) {
    Model& m = *S.m;
    restore(m, snap);
    m.DHLIM = float(dh);
    m.KSTEP = 1;
    // One step of many, so no solver prints its history table (the print
    // rule also fires at the last step of a period): only count lines.
    m.NSTEPS = 1000;
    int mxiter = m.MXITER;
    if (ps.kind == Kind::PCG) {
        Pcg2State& s = *m.pcg2;
        m.RESLIM = float(100.0 * dh);
        s.IPRECON = ps.IPRECON;
        m.NINTIT = 0;
        std::fill_n(m.I(s.LXIFIRST), s.NHIST, -1);
    } else if (ps.kind == Kind::SIP) {
        m.sip5->IPARSRC = sipSeedSource;
    } else if (ps.kind == Kind::DE4) {
        std::fill_n(m.R(m.LXDHHIST), m.de45->MXITD4, std::nanf(""));
    }
    Result r;
    r.name = ps.label;
    const long a0 = gAllocations.load();
    long inSolver = 0;
    double t = 0.0;
    int it = 1;
    for (; it <= mxiter; ++it) {
        m.ITERNUM = it;
        if (it > 1) formulate(m);  // the first formulation is the snapshot
        const long b0 = gAllocations.load();
        const auto t0 = Clock::now();
        switch (ps.kind) {
            case Kind::PCG: PCG2AP(m); break;
            case Kind::SIP: SIP5AP(m); break;
            case Kind::SOR: SOR5AP(m); break;
            case Kind::DE4: DE45AP(m); break;
        }
        t += seconds(t0, Clock::now());
        const long made = gAllocations.load() - b0;
        inSolver += made;
        if (m.ICONV == 1) break;
        // The first call may print set-up lines (the SIP seed); the last
        // prints the count line. Every call in between is pure iteration.
        if (it > 1 && it < mxiter) r.quietAllocations += made;
    }
    (void)a0;
    r.calls = std::min(it, mxiter);
    r.converged = m.ICONV == 1;
    r.seconds = t;
    r.allocations = inSolver;
    switch (ps.kind) {
        case Kind::PCG: {
            const Pcg2State& s = *m.pcg2;
            const std::int32_t* first = m.I(s.LXIFIRST);
            r.iterations = static_cast<int>(
                std::count_if(first, first + s.NHIST, [](int v) { return v >= 0; }));
            break;
        }
        case Kind::DE4: {
            const float* h = m.R(m.LXDHHIST);
            r.iterations = static_cast<int>(
                std::count_if(h, h + m.de45->MXITD4, [](float v) { return !std::isnan(v); }));
            break;
        }
        default: r.iterations = r.calls;
    }
    r.error = maxDifference(L, m.D(m.LXHNEW), ref);
    return r;
}

// The loosest closure whose solve is within the target, on a ladder of
// decades 1e-1, 1e-2, ... refined in steps of sqrt(2) inside the first decade
// that reaches the target: the first rung that meets it is taken. A solver
// that stops converging within its iteration limit ends the search (it will
// not converge at a tighter closure either); its last result is reported.
template <class Solve>
std::pair<double, Result> chooseClosure(Solve&& solve, double target) {
    auto good = [&](const Result& r) { return r.converged && r.error <= target; };
    double d = 1e-1;
    Result r = solve(d);
    while (!good(r) && r.converged && d > 1e-9) {
        d /= 10.0;
        r = solve(d);
    }
    if (!good(r) || d == 1e-1) return {d, r};
    for (double f : {7.0710678, 5.0, 3.5355339, 2.5, 1.7677670, 1.25}) {
        Result t = solve(d * f);
        if (good(t)) return {d * f, t};
    }
    return {d, r};
}

std::string sci(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1e", v);
    return b;
}

// ----------------------------------------------------------------- rows ----

// One row of the table: the result at the chosen closure, and one timed
// solve at that closure, called in turn with the other rows.
struct Row {
    Result result;
    std::function<Result()> solve;
    bool programFits = true;  // the program's own work array holds the model
    int64 needed = 0;         // elements of X the model reserves (program rows)
};

// A row of the program's solvers: its session stays open for the timed
// solves.
Row programRow(const ProgramSolver& ps, const Snapshot& ref, const Linear& L,
               const Eigen::VectorXd& href, double target) {
    auto S = std::make_shared<Session>(nameFile(ps.kind));
    Model& m = *S->m;
    if (!sameSystem(take(m), ref)) {
        std::fprintf(stderr, "%s: the assembled system differs from the reference\n",
                     ps.label.c_str());
        std::exit(1);
    }
    if (ps.kind == Kind::PCG) {
        // One outer iteration of as many inner ones as the history holds:
        // the linear system is solved by one conjugate-gradient recurrence.
        m.MXITER = 1;
        m.pcg2->NINMAX = static_cast<int>(m.pcg2->NHIST);
        m.pcg2->ISILPCG = 1;
    }
    const int sipSeed = ps.kind == Kind::SIP ? m.sip5->IPARSRC : 0;
    auto solve = [S, &ref, ps, &L, &href, sipSeed](double dh) {
        return solveOnce(*S, ref, ps, dh, L, href, sipSeed);
    };
    auto [closure, chosen] = chooseClosure(solve, target);
    chosen.closureValue = closure;
    chosen.closure =
        "DHLIM " + sci(closure) + (ps.kind == Kind::PCG ? ", RESLIM " + sci(100 * closure) : "");
    if (!chosen.converged) chosen.closure += " (no closure)";
    Row row;
    row.result = chosen;
    row.solve = [solve, closure] { return solve(closure); };
    row.programFits = S->programFits;
    row.needed = S->needed;
    return row;
}

// ------------------------------------------------------------ Eigen side ----

template <class Precond>
Result eigenSolve(const std::string& label, const Linear& L, const Eigen::VectorXd& href,
                  double tol) {
    using CG =
        Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper, Precond>;
    Result r;
    r.name = label;
    CG cg;
    cg.setTolerance(tol);
    cg.setMaxIterations(20000);
    const auto t0 = Clock::now();
    cg.compute(L.A);
    const auto t1 = Clock::now();
    Eigen::VectorXd x = cg.solveWithGuess(L.b, L.start);
    const auto t2 = Clock::now();
    r.seconds = seconds(t0, t2);
    r.setupSeconds = seconds(t0, t1);
    r.iterations = static_cast<int>(cg.iterations());
    r.converged = cg.info() == Eigen::Success;
    r.error = (x - href).cwiseAbs().maxCoeff();
    r.closureValue = tol;
    return r;
}

template <class Precond>
Row eigenRow(const std::string& label, const Linear& L, const Eigen::VectorXd& href,
             double target) {
    auto [tol, chosen] =
        chooseClosure([&](double t) { return eigenSolve<Precond>(label, L, href, t); }, target);
    chosen.closure = "relative residual " + sci(tol);
    chosen.allocations = -1;
    Row row;
    row.result = chosen;
    row.solve = [label, &L, &href, tol = tol] { return eigenSolve<Precond>(label, L, href, tol); };
    return row;
}

// The direct factorisation: ordering, factorisation and solve.
Result directSolve(const Linear& L, Eigen::VectorXd& x) {
    Result r;
    r.name = "Eigen SimplicialLDLT (reference)";
    const auto t0 = Clock::now();
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(L.A);
    x = ldlt.solve(L.b);
    r.seconds = seconds(t0, Clock::now());
    if (ldlt.info() != Eigen::Success) {
        std::fprintf(stderr, "direct factorisation failed\n");
        std::exit(1);
    }
    r.iterations = 1;
    r.converged = true;
    r.closure = "direct";
    r.allocations = -1;
    return r;
}

#ifdef VORLANE_HYPRE
// ------------------------------------------------------------ hypre side ----

// Conjugate gradient preconditioned by one V-cycle of BoomerAMG with HMIS
// coarsening, from the same starting heads, on one process. Tuned: one
// level of aggressive coarsening, hypre's default relaxation and strength
// threshold 0.5. Untuned: no aggressive coarsening, symmetric hybrid
// Gauss-Seidel (relaxation 6) and strength threshold 0.25. The time covers
// the multigrid set-up and the solve; the conversion of the matrix to
// hypre's form, like the assembly for Eigen, is outside it.
Result hypreSolve(const Linear& L, const Eigen::VectorXd& href, double tol, bool tuned) {
    const HYPRE_BigInt N = static_cast<HYPRE_BigInt>(L.cellOf.size());
    HYPRE_IJMatrix A;
    HYPRE_IJMatrixCreate(MPI_COMM_WORLD, 0, N - 1, 0, N - 1, &A);
    HYPRE_IJMatrixSetObjectType(A, HYPRE_PARCSR);
    HYPRE_IJMatrixInitialize(A);
    for (int row = 0; row < L.A.outerSize(); ++row) {
        // The matrix is symmetric: column `row` of Eigen's column-major
        // storage is row `row`.
        std::vector<HYPRE_BigInt> cols;
        std::vector<double> vals;
        for (Eigen::SparseMatrix<double>::InnerIterator it(L.A, row); it; ++it) {
            cols.push_back(it.row());
            vals.push_back(it.value());
        }
        HYPRE_Int count = static_cast<HYPRE_Int>(cols.size());
        HYPRE_BigInt r = row;
        HYPRE_IJMatrixSetValues(A, 1, &count, &r, cols.data(), vals.data());
    }
    HYPRE_IJMatrixAssemble(A);
    HYPRE_ParCSRMatrix parA;
    HYPRE_IJMatrixGetObject(A, reinterpret_cast<void**>(&parA));
    std::vector<HYPRE_BigInt> idx(N);
    for (HYPRE_BigInt i = 0; i < N; ++i) idx[i] = i;
    auto vector = [&](const Eigen::VectorXd& v, HYPRE_IJVector& ij) {
        HYPRE_IJVectorCreate(MPI_COMM_WORLD, 0, N - 1, &ij);
        HYPRE_IJVectorSetObjectType(ij, HYPRE_PARCSR);
        HYPRE_IJVectorInitialize(ij);
        HYPRE_IJVectorSetValues(ij, static_cast<HYPRE_Int>(N), idx.data(), v.data());
        HYPRE_IJVectorAssemble(ij);
        HYPRE_ParVector par;
        HYPRE_IJVectorGetObject(ij, reinterpret_cast<void**>(&par));
        return par;
    };
    HYPRE_IJVector bij, xij;
    HYPRE_ParVector parb = vector(L.b, bij), parx = vector(L.start, xij);

    Result r;
    r.name = tuned ? "hypre CG + BoomerAMG, tuned" : "hypre CG + BoomerAMG, untuned";
    const auto t0 = Clock::now();
    HYPRE_Solver solver, amg;
    HYPRE_ParCSRPCGCreate(MPI_COMM_WORLD, &solver);
    HYPRE_PCGSetTol(solver, tol);
    HYPRE_PCGSetMaxIter(solver, 1000);
    HYPRE_PCGSetTwoNorm(solver, 1);
    HYPRE_PCGSetPrintLevel(solver, 0);
    HYPRE_BoomerAMGCreate(&amg);
    HYPRE_BoomerAMGSetPrintLevel(amg, 0);
    HYPRE_BoomerAMGSetCoarsenType(amg, 10);
    if (tuned) {
        HYPRE_BoomerAMGSetAggNumLevels(amg, 1);
        HYPRE_BoomerAMGSetStrongThreshold(amg, 0.5);
    } else {
        HYPRE_BoomerAMGSetRelaxType(amg, 6);
        HYPRE_BoomerAMGSetStrongThreshold(amg, 0.25);
    }
    HYPRE_BoomerAMGSetNumSweeps(amg, 1);
    HYPRE_BoomerAMGSetTol(amg, 0.0);
    HYPRE_BoomerAMGSetMaxIter(amg, 1);
    HYPRE_PCGSetPrecond(solver, reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSolve),
                        reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSetup), amg);
    HYPRE_ParCSRPCGSetup(solver, parA, parb, parx);
    const auto t1 = Clock::now();
    HYPRE_ParCSRPCGSolve(solver, parA, parb, parx);
    const auto t2 = Clock::now();
    HYPRE_Int its = 0;
    HYPRE_PCGGetNumIterations(solver, &its);
    HYPRE_Int converged = 0;
    HYPRE_PCGGetConverged(solver, &converged);
    Eigen::VectorXd x(N);
    HYPRE_IJVectorGetValues(xij, static_cast<HYPRE_Int>(N), idx.data(), x.data());
    HYPRE_BoomerAMGDestroy(amg);
    HYPRE_ParCSRPCGDestroy(solver);
    HYPRE_IJVectorDestroy(bij);
    HYPRE_IJVectorDestroy(xij);
    HYPRE_IJMatrixDestroy(A);
    r.seconds = seconds(t0, t2);
    r.setupSeconds = seconds(t0, t1);
    r.iterations = its;
    r.converged = converged != 0;
    r.error = (x - href).cwiseAbs().maxCoeff();
    r.closureValue = tol;
    return r;
}

Row hypreRow(const Linear& L, const Eigen::VectorXd& href, double target, bool tuned) {
    auto [tol, chosen] =
        chooseClosure([&](double t) { return hypreSolve(L, href, t, tuned); }, target);
    chosen.closure = "relative residual " + sci(tol);
    chosen.allocations = -1;
    Row row;
    row.result = chosen;
    row.solve = [&L, &href, tol = tol, tuned] { return hypreSolve(L, href, tol, tuned); };
    return row;
}
#endif

// ------------------------------------------------------------ the machine ----

// What one core of the machine allows, measured here: streaming bandwidth
// from memory and from the last-level cache, the time of one 8-byte
// division alone and in the widest vector the program's kernels use, the
// latency of one 8-byte addition, and the clock.
struct Machine {
    double memoryBandwidth = 0, cacheBandwidth = 0;  // bytes a second
    double scalarDivision = 0, vectorDivision = 0;   // seconds an element
    double addLatency = 0;                           // seconds
    double clock = 0;                                // cycles a second
    const char* kernels = "";
};

// The streaming pass c = a + s*b over n floats; 12 bytes an element (two
// read, one written), writes counted once as in the iteration's own count.
__attribute__((target_clones("avx512f", "avx2", "default"))) void streamPass(
    const float* __restrict a, const float* __restrict b, float* __restrict c, std::size_t n,
    float s) {
    for (std::size_t i = 0; i < n; ++i) c[i] = a[i] + s * b[i];
}

// Best rate of `passes` passes over arrays of n floats each, in bytes a
// second.
double bandwidth(std::size_t n, int passes) {
    std::vector<float> a(n, 1.0f), b(n, 2.0f), c(n, 0.0f);
    double best = 1e30;
    for (int k = 0; k < passes; ++k) {
        const auto t0 = Clock::now();
        streamPass(a.data(), b.data(), c.data(), n, 0.5f);
        asm volatile("" ::: "memory");
        best = std::min(best, seconds(t0, Clock::now()));
    }
    return 12.0 * double(n) / best;
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void vectorDivide(
    const double* __restrict a, const double* __restrict b, double* __restrict c, int n) {
    for (int i = 0; i < n; ++i) c[i] = a[i] / b[i];
}

__attribute__((optimize("no-tree-vectorize"))) void scalarDivide(const double* __restrict a,
                                                                 const double* __restrict b,
                                                                 double* __restrict c, int n) {
    for (int i = 0; i < n; ++i) c[i] = a[i] / b[i];
}

// Seconds an element of independent divisions (operands in the first-level
// cache), the best of several rounds.
template <class Divide>
double divisionTime(Divide&& divide) {
    constexpr int n = 1024, reps = 2000;
    std::vector<double> a(n), b(n), c(n);
    for (int i = 0; i < n; ++i) a[i] = 1.0 + i, b[i] = 3.0 + 0.001 * i;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (int r = 0; r < reps; ++r) {
            divide(a.data(), b.data(), c.data(), n);
            asm volatile("" ::: "memory");
        }
        best = std::min(best, seconds(t0, Clock::now()));
    }
    return best / (double(n) * reps);
}

Machine measureMachine(int64 cells) {
    Machine mc;
    // From memory: three arrays of 32 Mi floats (384 MiB), far beyond the
    // last-level cache. From the cache: three arrays that together hold the
    // iteration's own working set at this size (48 bytes a cell).
    mc.memoryBandwidth = bandwidth(std::size_t{32} << 20, 4);
    mc.cacheBandwidth = bandwidth(static_cast<std::size_t>(4 * cells), 40);
    mc.scalarDivision = divisionTime(scalarDivide);
    mc.vectorDivision = divisionTime(vectorDivide);
    {
        // A chain of dependent additions.
        constexpr int n = 1024, reps = 2000;
        std::vector<double> a(n, 1e-9);
        double best = 1e30, sum = 0.0;
        for (int round = 0; round < 5; ++round) {
            const auto t0 = Clock::now();
            for (int r = 0; r < reps; ++r) {
                for (int i = 0; i < n; ++i) sum += a[i];
                asm volatile("" : "+x"(sum));
            }
            best = std::min(best, seconds(t0, Clock::now()));
        }
        mc.addLatency = best / (double(n) * reps);
        if (sum < 0) std::printf("%g", sum);
    }
    {
        // Eight dependent one-cycle integer additions a loop turn.
        constexpr long turns = 20'000'000;
        long x = 0;
        const long y = 1;
        const auto t0 = Clock::now();
        for (long t = 0; t < turns; ++t)
            asm volatile(
                "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
                "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
                : "+r"(x)
                : "r"(y));
        mc.clock = 8.0 * turns / seconds(t0, Clock::now());
        if (x < 0) std::printf("%ld", x);
    }
    // The order in which the kernels' versions are chosen when the program
    // starts.
    __builtin_cpu_init();
    mc.kernels = __builtin_cpu_supports("avx512f") ? "AVX-512"
                 : __builtin_cpu_supports("avx2")  ? "AVX2"
                                                   : "baseline x86-64";
    return mc;
}

// The bound of one inner iteration of the conjugate gradient with the
// incomplete Cholesky factor over `cells` cells: 144 bytes a cell over its
// six passes (residual product 12, search direction 12, matrix product 28,
// head and residual update 36, forward and backward substitutions 28 each),
// the substitutions at the larger of their memory time and the time of
// their seven divisions a cell in vectors, the other passes at their memory
// time.
double iterationBound(const Machine& mc, double bandwidth, int64 cells) {
    const double n = double(cells);
    const double others = 88.0 * n / bandwidth;
    const double substitutions = std::max(56.0 * n / bandwidth, 7.0 * n * mc.vectorDivision);
    return others + substitutions;
}

// ---------------------------------------------------------------- table ----

std::string fixed2(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Time per iteration without the set-up (factorisation, multigrid set-up).
double perIteration(const Result& r) {
    return (r.seconds - r.setupSeconds) / std::max(r.iterations, 1);
}

void printTable(const std::vector<Row>& rows, int64 cells, int64 unknowns) {
    std::printf("\nSolvers on the identical steady system: %lld cells, %lld unknowns\n",
                static_cast<long long>(cells), static_cast<long long>(unknowns));
    std::printf(
        "| solver | closure | iterations | time (ms) | of which set-up (ms) | time/iteration "
        "without set-up (ms) | max abs(h - h_ref) (m) | heap allocations per solve (in calls "
        "between the first and last) |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|\n");
    bool beyond = false;
    for (const Row& row : rows) {
        const Result& r = row.result;
        std::string alloc = r.allocations < 0 ? "-"
                                              : std::to_string(r.allocations) + " (" +
                                                    std::to_string(r.quietAllocations) + ")";
        std::string setup = r.setupSeconds > 0 ? fixed2(1e3 * r.setupSeconds) : "-";
        beyond |= !row.programFits;
        std::printf("| %s%s | %s | %d | %.2f | %s | %.3f | %.1e | %s |\n", r.name.c_str(),
                    row.programFits ? "" : " *", r.closure.c_str(), r.iterations, 1e3 * r.seconds,
                    setup.c_str(), 1e3 * perIteration(r), r.error, alloc.c_str());
    }
    if (beyond) {
        std::printf(
            "* beyond the program's own work array of %lld elements (the program stops with \"X "
            "ARRAY MUST BE DIMENSIONED LARGER\"): the kernels run with a work array of the size "
            "they need",
            static_cast<long long>(kProgramX));
        for (const Row& row : rows)
            if (!row.programFits) {
                std::printf("; %s needs %lld elements", row.result.name.c_str(),
                            static_cast<long long>(row.needed));
            }
        std::printf("\n");
    }
}

int runSolvers(double target, int runs, const std::string& only, bool iterativeReference) {
    // --only A|B|C keeps the rows whose name holds any of the texts.
    auto wanted = [&](const std::string& name) {
        if (only.empty()) return true;
        for (std::size_t b = 0;;) {
            const std::size_t e = only.find('|', b);
            if (name.find(only.substr(b, e == std::string::npos ? e : e - b)) != std::string::npos)
                return true;
            if (e == std::string::npos) return false;
            b = e + 1;
        }
    };
    // Reference system: assembled through the PCG name file.
    Snapshot ref;
    int64 cells = 0;
    Linear L;
    {
        Session S(nameFile(Kind::PCG));
        ref = take(*S.m);
        cells = S.m->NCELLS;
        L = linearSystem(*S.m, ref);
    }
    Eigen::VectorXd href;
    std::vector<Row> rows;
    if (iterativeReference) {
        // At a million cells the direct factorisation takes too long and too
        // much memory: the reference is CG with the incomplete Cholesky
        // factor run to a relative residual of 1e-12 instead.
        using CG =
            Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper,
                                     Eigen::IncompleteCholesky<double>>;
        CG cg;
        cg.setTolerance(1e-12);
        cg.setMaxIterations(100000);
        cg.compute(L.A);
        href = cg.solveWithGuess(L.b, L.start);
        std::printf(
            "reference: CG + incomplete Cholesky to a relative residual of 1e-12, %d iterations\n",
            static_cast<int>(cg.iterations()));
    } else {
        Row direct;
        direct.result = directSolve(L, href);
        direct.solve = [&L] {
            Eigen::VectorXd x;
            return directSolve(L, x);
        };
        rows.push_back(std::move(direct));
    }
    {
        const double res = (L.A * href - L.b).cwiseAbs().maxCoeff();
        std::printf("reference solve: max |A h - b| = %.2e\n", res);
    }
    const std::vector<ProgramSolver> solvers = {
        {Kind::PCG, 1, "PCG2AP, modified incomplete Cholesky (IPRECON 1)"},
        {Kind::PCG, 3, "PCG2AP, incomplete Cholesky (IPRECON 3)"},
        {Kind::PCG, 2, "PCG2AP, polynomial (IPRECON 2)"},
        {Kind::SIP, 0, "SIP5AP, 5 parameters"},
        {Kind::SOR, 0, "SOR5AP, ACCFAC 1.8"},
        {Kind::DE4, 0, "DE45AP, one elimination + refinement"},
    };
    for (const ProgramSolver& ps : solvers) {
        if (!wanted(ps.label)) continue;
        rows.push_back(programRow(ps, ref, L, href, target));
        std::fprintf(stderr, "  %s: closure %.1e, %d iterations\n", ps.label.c_str(),
                     rows.back().result.closureValue, rows.back().result.iterations);
    }
    using NaturalIC = Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::NaturalOrdering<int>>;
    if (wanted("Eigen CG + IncompleteCholesky (AMD order)"))
        rows.push_back(eigenRow<Eigen::IncompleteCholesky<double>>(
            "Eigen CG + IncompleteCholesky (AMD order)", L, href, target));
    if (wanted("Eigen CG + IncompleteCholesky (natural order)"))
        rows.push_back(
            eigenRow<NaturalIC>("Eigen CG + IncompleteCholesky (natural order)", L, href, target));
#ifdef VORLANE_HYPRE
    if (wanted("hypre CG + BoomerAMG, tuned")) rows.push_back(hypreRow(L, href, target, true));
    if (wanted("hypre CG + BoomerAMG, untuned")) rows.push_back(hypreRow(L, href, target, false));
#endif
    // Every row solved `runs` times in turn, one solve of each row after the
    // other, and the machine measured once in each turn, so that a change in
    // the load of a shared machine touches all of them alike; the medians
    // are reported.
    std::vector<std::vector<double>> times(rows.size()), setups(rows.size());
    std::vector<Machine> machines;
    for (int k = 0; k < runs; ++k) {
        machines.push_back(measureMachine(cells));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Result r = rows[i].solve();
            times[i].push_back(r.seconds);
            setups[i].push_back(r.setupSeconds);
            Result& row = rows[i].result;
            if (k == 0) row.allocations = row.allocations < 0 ? -1 : 0;
            if (row.allocations >= 0) {
                row.allocations = std::max(row.allocations, r.allocations);
                row.quietAllocations = std::max(row.quietAllocations, r.quietAllocations);
            }
        }
    }
    Machine mc = machines.front();
    auto machineMedian = [&](double Machine::*field) {
        std::vector<double> v;
        for (const Machine& one : machines) v.push_back(one.*field);
        mc.*field = median(v);
    };
    for (double Machine::*field :
         {&Machine::memoryBandwidth, &Machine::cacheBandwidth, &Machine::scalarDivision,
          &Machine::vectorDivision, &Machine::addLatency, &Machine::clock})
        machineMedian(field);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].result.seconds = median(times[i]);
        rows[i].result.setupSeconds = median(setups[i]);
    }
    printTable(rows, cells, static_cast<int64>(L.cellOf.size()));
    std::printf(
        "\nEqual accuracy: each iterative solver at the loosest closure (decades from 1e-1, "
        "then steps of sqrt 2) whose largest head difference from the reference head is <= %.0e.\n"
        "Every time is the median of %d solves; the rows were solved in turn, one solve of each "
        "row after the other.\n",
        target, runs);

    std::printf(
        "\nmachine | measured in each turn of the solves (medians): clock %.2f GHz; program "
        "kernels: their %s versions\n"
        "machine | bandwidth from memory %.1f GB/s, from the last-level cache (%.1f MB, the "
        "iteration's working set) %.1f GB/s\n"
        "machine | 8-byte division %.3f ns alone, %.3f ns an element in vectors; 8-byte addition "
        "latency %.3f ns\n",
        mc.clock / 1e9, mc.kernels, mc.memoryBandwidth / 1e9, 48.0 * double(cells) / 1e6,
        mc.cacheBandwidth / 1e9, 1e9 * mc.scalarDivision, 1e9 * mc.vectorDivision,
        1e9 * mc.addLatency);

    auto find = [&](const std::string& prefix) -> const Result* {
        for (const Row& r : rows)
            if (r.result.name.rfind(prefix, 0) == 0) return &r.result;
        return nullptr;
    };
    const Result* pcg = find("PCG2AP, modified");
    const double boundMemory = iterationBound(mc, mc.memoryBandwidth, cells);
    const double boundCache = iterationBound(mc, mc.cacheBandwidth, cells);
    std::printf(
        "bound | one inner iteration, %lld cells: %.3f ms at the bandwidth from memory, %.3f ms "
        "at the bandwidth from the last-level cache (144 bytes a cell; the substitutions at the "
        "larger of their memory time and 7 vector divisions a cell)\n",
        static_cast<long long>(cells), 1e3 * boundMemory, 1e3 * boundCache);
    std::printf(
        "bound | the two ordered sums alone (rho and the matrix product's), one dependent "
        "addition a cell each: %.3f ms\n",
        1e3 * 2.0 * double(cells) * mc.addLatency);
    if (pcg)
        std::printf("bound | PCG (IPRECON 1) per inner iteration: %.3f ms\n",
                    1e3 * perIteration(*pcg));

    // The ratios of the goals, each from the rows of this run.
    auto ratio = [&](const char* what, double v) {
        std::printf("ratio | %s | %lld | %.2f\n", what, static_cast<long long>(cells), v);
    };
    auto ratioOf = [&](const char* what, const Result* a, const Result* b, bool perIt) {
        if (a && b)
            ratio(what, perIt ? perIteration(*a) / perIteration(*b) : a->seconds / b->seconds);
    };
    std::printf("\n");
    if (pcg) {
        ratio("PCG per inner iteration / combined bound (bandwidth from memory)",
              perIteration(*pcg) / boundMemory);
        ratio("PCG per inner iteration / combined bound (bandwidth from the last-level cache)",
              perIteration(*pcg) / boundCache);
    }
    ratioOf("PCG per inner iteration / Eigen ICCG natural order's (set-up excluded)", pcg,
            find("Eigen CG + IncompleteCholesky (natural"), true);
    ratioOf("PCG per inner iteration / Eigen ICCG AMD order's (set-up excluded)", pcg,
            find("Eigen CG + IncompleteCholesky (AMD"), true);
    ratioOf("PCG total / hypre AMG-CG total, tuned", pcg, find("hypre CG + BoomerAMG, tuned"),
            false);
    ratioOf("PCG total / hypre AMG-CG total, untuned", pcg, find("hypre CG + BoomerAMG, untuned"),
            false);
    ratioOf("DE4 total / Eigen SimplicialLDLT total", find("DE45AP"), find("Eigen SimplicialLDLT"),
            false);
    ratioOf("SIP per iteration / PCG per inner iteration", find("SIP5AP"), pcg, true);
    ratioOf("SOR per iteration / PCG per inner iteration", find("SOR5AP"), pcg, true);
    // One line per row for the scaling table and the plot.
    for (const Row& row : rows) {
        const Result& r = row.result;
        std::printf("scaling | %s | %lld | %d | %.6f | %s | %s\n", r.name.c_str(),
                    static_cast<long long>(cells), r.iterations, r.seconds,
                    r.converged ? "yes" : "no",
                    !row.programFits ? "kernels"
                    : row.needed > 0 ? "program"
                                     : "peer");
    }
    return 0;
}

// ------------------------------------------------------------- transient ----

// The clocks of a run: told by the driver when each group of calls begins,
// they add the time since the last change to the group that ran.
struct Clocks final : RunObserver {
    double byPhase[6] = {};
    int steps = 0, solves = 0;
    int64 cells = 0;
    RunPhase current = RunPhase::Setup;
    Clock::time_point since = Clock::now();

    void enter(RunPhase phase) override {
        const auto now = Clock::now();
        byPhase[static_cast<int>(current)] += seconds(since, now);
        current = phase;
        since = now;
        if (phase == RunPhase::Advance) ++steps;
        if (phase == RunPhase::Solver) ++solves;
    }
    double of(RunPhase p) const { return byPhase[static_cast<int>(p)]; }
    double total() const {
        double t = 0;
        for (double v : byPhase) t += v;
        return t;
    }
};

// One run of the transient model through the driver's call sequence; the
// closing of the files counts as output.
Clocks transientOnce(const std::string& nam) {
    Clocks c;
    Units units;
    units.open(kNameFileUnit, nam, Form::Formatted, Access::Sequential, 0, Status::Old);
    {
        Model m(units);  // the program's own work-array size
        c.since = Clock::now();
        runModel(m, &c);
        c.cells = m.NCELLS;
    }
    c.enter(RunPhase::Output);
    units.closeAll();
    c.enter(RunPhase::Output);
    return c;
}

int runTransient(int runs) {
    std::vector<Clocks> all;
    for (int k = 0; k < runs; ++k) all.push_back(transientOnce("pcg.nam"));
    // Report the run whose total is the median.
    std::sort(all.begin(), all.end(),
              [](const Clocks& a, const Clocks& b) { return a.total() < b.total(); });
    const Clocks& c = all[all.size() / 2];
    const double T = c.total();
    std::printf(
        "\nTransient run: %d time steps, %d solver calls, heads and budgets saved every step "
        "(the run whose total is the median of %d)\n",
        c.steps, c.solves, runs);
    std::printf("| part of the run | time (s) | share |\n|---|---:|---:|\n");
    auto row = [&](const char* name, double v) {
        std::printf("| %s | %.3f | %.1f %% |\n", name, v, 100 * v / T);
    };
    const double solver = c.of(RunPhase::Solver);
    row("solver (PCG2AP)", solver);
    row("formulation (advance and formulate routines)",
        c.of(RunPhase::Advance) + c.of(RunPhase::Formulation));
    row("budget (budget routines)", c.of(RunPhase::Budget));
    row("output (output control, output routines, closing files)", c.of(RunPhase::Output));
    row("input and set-up (define, allocate, read and prepare, stress periods)",
        c.of(RunPhase::Setup));
    std::printf("| total | %.3f | 100 %% |\n", T);
    std::printf("Work outside the solver: %.1f %% of the run\n", 100 * (T - solver) / T);
    std::printf("ratio | work outside the solver / transient run | %lld | %.3f\n",
                static_cast<long long>(c.cells), (T - solver) / T);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s solvers|transient DIR [--target E] [--runs N]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    double target = 1e-3;
    int runs = 3;
    std::string only;
    bool iterativeReference = false;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--target") == 0)
            target = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--reference") == 0)
            iterativeReference = std::strcmp(argv[i + 1], "iterative") == 0;
    }
    if (chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 2;
    }
#ifdef VORLANE_HYPRE
    MPI_Init(&argc, &argv);
    HYPRE_Init();
    struct Finish {
        ~Finish() {
            HYPRE_Finalize();
            MPI_Finalize();
        }
    } finish;
#endif
    try {
        if (mode == "solvers") return runSolvers(target, runs, only, iterativeReference);
        if (mode == "transient") return runTransient(runs);
    } catch (const OrderlyStop& s) {
        std::fprintf(stderr, "the model stopped (status %d); see its listing file\n", s.status);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
