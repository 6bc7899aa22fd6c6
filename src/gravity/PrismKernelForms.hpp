// The prism kernel's forms of evaluation (PrismForm.hpp) as one table per
// lane set: entry f evaluates prisms of form f, the closed form or the rule
// that RULES or FANS names, decoded here from its code. Each path file builds
// its table from its own lane set, so every path evaluates every form with
// the same body (PrismKernelBody.hpp) and the same bits.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

#include "gravity/PrismForm.hpp"
#include "gravity/PrismKernelBody.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

// A product rule's code: its order (3 to 8) plus 10 times the number of its
// midpoint subdivisions (18: order 8 over 4 parts, 28: over 16).
constexpr int ruleOrder(int code) {
    return code % 10;
}
constexpr int ruleDepth(int code) {
    return code / 10;
}
// A fan rule's code: its number of points (8 to 24) plus 100 times the
// number of parts of the far edge where there are more than one (224: 24
// points on each of 2 parts).
constexpr int fanPoints(int code) {
    return code % 100;
}
constexpr int fanPanels(int code) {
    return code < 100 ? 1 : code / 100;
}

// Every code of the tables in range, so the decoding gives every rule that
// PrismKernelBody.hpp has.
static_assert([] {
    for (const int code : RULES) {
        if (ruleOrder(code) < 3 || ruleOrder(code) > 8 || ruleDepth(code) > 2)
            return false;
    }
    for (const int code : FANS) {
        const int points = fanPoints(code);
        if ((points != 8 && points != 12 && points != 16 && points != 24) || fanPanels(code) > 4)
            return false;
    }
    return true;
}());

// Evaluates `count` prisms (a multiple of Ops::WIDTH) by `lanes`, a lambda
// that calls one lane function of the body (a lambda, so that the call is
// direct and inlined).
template <class Ops, class Lanes>
void evaluateLanes(const PrismLanes& p, double* values, std::size_t count, Lanes lanes) {
    for (std::size_t i = 0; i < count; i += Ops::WIDTH) {
        auto load = [i](const double* lane) { return Ops::load(lane + i); };
        Ops::store(values + i, lanes(load(p.x[0]), load(p.x[1]), load(p.x[2]), load(p.y[0]),
                                     load(p.y[1]), load(p.y[2]), load(p.z[0]), load(p.z[1]),
                                     load(p.z[2])));
    }
}

template <class Ops>
void closedFormPrisms(const PrismLanes& p, double* values, std::size_t count) {
    evaluateLanes<Ops>(p, values, count, [](auto... v) { return prismLanes<Ops>(v...); });
}

template <class Ops, int CODE>
void rulePrisms(const PrismLanes& p, double* values, std::size_t count) {
    evaluateLanes<Ops>(p, values, count, [](auto... v) {
        return ruleLanes<Ops, ruleOrder(CODE), ruleDepth(CODE)>(v...);
    });
}

template <class Ops, int CODE>
void fanPrisms(const PrismLanes& p, double* values, std::size_t count) {
    evaluateLanes<Ops>(p, values, count, [](auto... v) {
        return fanLanes<Ops, fanPoints(CODE), fanPanels(CODE)>(v...);
    });
}

template <class Ops, std::size_t... RULE, std::size_t... FAN>
constexpr std::array<FormFunction, FORM_COUNT> formTable(std::index_sequence<RULE...>,
                                                         std::index_sequence<FAN...>) {
    static_assert(FIRST_RULE_FORM == 1 && FIRST_FAN_FORM == FIRST_RULE_FORM + RULE_COUNT);
    return {&closedFormPrisms<Ops>, &rulePrisms<Ops, RULES[RULE]>...,
            &fanPrisms<Ops, FANS[FAN]>...};
}

// The table of one lane set: entry f evaluates the prisms of form f.
template <class Ops>
constexpr std::array<FormFunction, FORM_COUNT> formTable() {
    return formTable<Ops>(std::make_index_sequence<RULE_COUNT>{},
                          std::make_index_sequence<FAN_COUNT>{});
}

// The attraction of `count` prisms of form `form` by the table of Ops: the
// whole of each path's evaluateForm function, which its own file, compiled
// with its own flags, instantiates. A form out of range has no entry (an
// assertion in debug builds).
template <class Ops>
void evaluateFormBy(int form, const PrismLanes& p, double* values, std::size_t count) {
    static constexpr std::array<FormFunction, FORM_COUNT> TABLE = formTable<Ops>();
    assert(form >= 0 && form < FORM_COUNT);
    TABLE[static_cast<std::size_t>(form)](p, values, count);
}

}  // namespace korvel::prismkernel
