// Connection algorithms: which operators reach the output (carriers) and which operator
// modulates which, heard in the output, plus M1's self-feedback.
#include "ym2151_fixture.h"

#include <algorithm>

namespace {

struct algorithm_case {
    int algorithm;
    std::vector<ym_op> carriers;
    std::vector<std::pair<ym_op, ym_op>> modulates;  // (modulator, carrier) pairs
};

// The manual's eight connection diagrams, written as carriers and direct modulation paths.
const algorithm_case algorithms[] = {
    {0, {C2}, {{M1, C1}, {C1, M2}, {M2, C2}}},
    {1, {C2}, {{M1, M2}, {C1, M2}, {M2, C2}}},
    {2, {C2}, {{M1, C2}, {C1, M2}, {M2, C2}}},
    {3, {C2}, {{M1, C1}, {C1, C2}, {M2, C2}}},
    {4, {C1, C2}, {{M1, C1}, {M2, C2}}},
    {5, {C1, M2, C2}, {{M1, C1}, {M1, M2}, {M1, C2}}},
    {6, {C1, M2, C2}, {{M1, C1}}},
    {7, {M1, C1, M2, C2}, {}},
};

const char* const op_name[4] = {"M1", "C1", "M2", "C2"};

}  // namespace

class ym2151_algorithm_test : public ym2151_test {
protected:
    // Output of channel 0 with only the listed operators at full level. The operators run
    // at different multiples so that modulation changes the waveform.
    std::vector<int32_t> play(int algorithm, std::initializer_list<ym_op> loud) {
        chip.reset();
        voice(0, algorithm, loud, 0x3A);
        op_reg(0x40, 0, M1, 2);
        op_reg(0x40, 0, C1, 3);
        op_reg(0x40, 0, M2, 5);
        op_reg(0x40, 0, C2, 1);
        key(0);
        return render(4096);
    }
};

TEST_F(ym2151_algorithm_test, only_carriers_are_heard) {
    for (const auto& a : algorithms)
        for (ym_op op : {M1, C1, M2, C2}) {
            const bool carrier = std::count(a.carriers.begin(), a.carriers.end(), op) > 0;
            const double level = rms(play(a.algorithm, {op}));
            if (carrier) EXPECT_GT(level, 4000) << "algorithm " << a.algorithm << " " << op_name[op];
            else EXPECT_EQ(level, 0) << "algorithm " << a.algorithm << " " << op_name[op];
        }
}

TEST_F(ym2151_algorithm_test, modulators_change_exactly_their_targets) {
    // With two operators loud, the output is the sum of each alone unless one modulates the
    // other directly (a path through a silent operator carries nothing).
    for (const auto& a : algorithms)
        for (ym_op carrier : a.carriers)
            for (ym_op other : {M1, C1, M2, C2}) {
                if (other == carrier) continue;
                const bool modulates = std::count(a.modulates.begin(), a.modulates.end(),
                                                  std::make_pair(other, carrier)) > 0;
                const auto both = play(a.algorithm, {other, carrier});
                const auto alone = play(a.algorithm, {carrier});
                const auto other_alone = play(a.algorithm, {other});
                std::vector<int32_t> difference(both.size());
                for (size_t i = 0; i < both.size(); ++i) difference[i] = both[i] - alone[i] - other_alone[i];
                const double change = rms(difference);
                const std::string where = std::string("algorithm ") + std::to_string(a.algorithm) + " " +
                                          op_name[other] + " into " + op_name[carrier];
                // DAC rounding of the sums leaves a few tens at most.
                if (modulates) EXPECT_GT(change, 1000) << where;
                else EXPECT_LT(change, 64) << where;
            }
}

TEST_F(ym2151_algorithm_test, feedback_adds_harmonics_with_each_level) {
    // M1 alone in algorithm 7 at 440 Hz. FL doubles the modulation index per step (π/16 ..
    // 4π), so less and less of the output is the fundamental; past an index of about 2 the
    // loop no longer settles and the tone breaks up into noise.
    auto harmonic_share = [](const std::vector<int32_t>& s) {
        // Remove the best-fitting 440 Hz sine; what is left are the other partials.
        const double w = 2 * 3.14159265358979 * 440.0 / ym_sample_rate;
        double c = 0, d = 0, total = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            c += s[i] * std::cos(w * i);
            d += s[i] * std::sin(w * i);
            total += static_cast<double>(s[i]) * s[i];
        }
        const double fundamental = 2 * (c * c + d * d) / s.size();
        return 1.0 - fundamental / total;
    };
    auto with_feedback = [&](int fl) {
        chip.reset();
        voice(0, 7, {M1}, 0x3A);
        reg(0x20, static_cast<uint8_t>(0xC0 | fl << 3 | 7));
        op_reg(0x40, 0, M1, 2);
        key(0);
        return render(16384);
    };
    double previous = harmonic_share(with_feedback(0));
    EXPECT_LT(previous, 0.002);
    for (int fl = 1; fl <= 5; ++fl) {
        const double share = harmonic_share(with_feedback(fl));
        EXPECT_GT(share, previous) << "FL " << fl;
        previous = share;
    }
    EXPECT_GT(previous, 0.5);
    // FL 4 (±π/2) still has the pitch of the note; FL 7 (±4π) is noise.
    EXPECT_NEAR(measure_frequency(with_feedback(4)), 440.0, 1.0);
    EXPECT_GT(measure_frequency(with_feedback(7)), 4000.0);
}
