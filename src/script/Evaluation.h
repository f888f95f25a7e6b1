#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "compiler/Limits.h"
#include "core/Value.h"
#include "script/ArgumentList.h"
#include "script/Token.h"

// What the evaluator keeps for one compilation: how deeply evaluations are
// nested, a frame of working storage per depth, and the one-look reader's
// switch and scratch values (OneLook.h).
class Evaluation {
public:
    // What an evaluation at one depth works with: its token, its left
    // operand, and the token and values of a command call's argument list.
    // One frame per depth, kept for the whole compilation, so that their
    // storage is reused.
    struct Frame {
        Token token;
        Value leftOperand;
        Token argumentToken;
        ArgumentList arguments;
    };

    // One more level of nesting for as long as it lives: every path out of
    // an evaluation counts it back.
    class Level {
    public:
        explicit Level(Evaluation& evaluation) : evaluation_(evaluation) { ++evaluation_.depth_; }
        ~Level() { --evaluation_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool tooDeep() const { return evaluation_.depth_ > limits::maxNestingDepth; }

    private:
        Evaluation& evaluation_;
    };

    // How deeply evaluations are nested right now (0 between passes).
    int depth() const { return depth_; }
    // The frame of the current depth.
    Frame& frame() {
        const auto at = static_cast<std::size_t>(depth_);
        if (at >= frameCount_) addFrames(at);
        return frames_[at];
    }

    // Whether plain expressions are read in one look (the default). Off,
    // every expression is evaluated token by token, which must give the same
    // results: tests and a fuzz target compare the two.
    bool oneLook = true;
    // The one-look reader's values of literal operands, kept so that their
    // storage is reused.
    static constexpr std::size_t maxPlainOperands = 8;
    std::array<Value, maxPlainOperands> plainOperands;

private:
    void addFrames(std::size_t upTo) {
        // Depths go one past the nesting limit, where the refusal is
        // reported; room for all is reserved at once, so a frame never moves.
        if (frames_.capacity() == 0) frames_.reserve(static_cast<std::size_t>(limits::maxNestingDepth) + 2);
        while (frames_.size() <= upTo) frames_.emplace_back();
        frameCount_ = frames_.size();
    }

    int depth_ = 0;
    std::vector<Frame> frames_;
    std::size_t frameCount_ = 0;  // frames_.size(), without the division it takes
};
