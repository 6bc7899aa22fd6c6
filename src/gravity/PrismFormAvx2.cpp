// The choice of each prism's form four prisms at a time, compiled with -mavx2
// only (no fused multiply-add). Lanes with the station as a vertex, which
// take the fan rules, are few; they are decided by prismForm itself.
#include <cstdint>

#include "common/Avx2Lanes.hpp"
#include "gravity/PrismForm.hpp"
#include "gravity/PrismFormBody.hpp"

namespace korvel::prismkernel {

void prismFormsAvx2(const PrismLanes& p, PrismForm* forms, std::size_t count) {
    using L = lanes::Avx2Lanes;
    for (std::size_t i = 0; i < count; i += L::WIDTH) {
        const L::V x[3] = {L::load(p.x[0] + i), L::load(p.x[1] + i), L::load(p.x[2] + i)};
        const L::V y[3] = {L::load(p.y[0] + i), L::load(p.y[1] + i), L::load(p.y[2] + i)};
        const L::V z[3] = {L::load(p.z[0] + i), L::load(p.z[1] + i), L::load(p.z[2] + i)};
        const FormLanes<L> lanes = prismFormLanes<L>(x, y, z);
        alignas(32) double form[L::WIDTH];
        L::store(form, lanes.form);
        const unsigned atStation = L::bits(lanes.atStation);
        for (int lane = 0; lane < L::WIDTH; ++lane) {
            if ((atStation >> lane) & 1U) {
                const double px[3] = {p.x[0][i + lane], p.x[1][i + lane], p.x[2][i + lane]};
                const double py[3] = {p.y[0][i + lane], p.y[1][i + lane], p.y[2][i + lane]};
                const double pz[3] = {p.z[0][i + lane], p.z[1][i + lane], p.z[2][i + lane]};
                forms[i + lane] = prismForm(px, py, pz);
            } else {
                forms[i + lane] = {static_cast<std::int32_t>(form[lane]), 0};
            }
        }
    }
}

}  // namespace korvel::prismkernel
