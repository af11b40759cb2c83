// Reading a command's places at once where they are elsewhere, while what
// each tells is written in the places' order, a place's all together.

#ifndef KESTROW_CLI_PLACERUNS_H
#define KESTROW_CLI_PLACERUNS_H

#include "CommandPlaces.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What a place read on a thread of its own hands to the command's thread.
class PlaceSteps
{
public:
    virtual ~PlaceSteps() = default;
    // step runs on the command's thread, after every step handed before it
    // by this place and by the places before it.
    virtual void Hand(std::function<void()> step) = 0;
};

// Reads the places: those here (not elsewhere) in their turn, on this
// thread, by readHere, once every place before them is done with, as a
// local listing reads ahead with threads of its own; those elsewhere by
// readElsewhere on threads of their own from the start, at most jobs at
// once, taken in the places' order, and what each hands over is run here
// in its turn. Returns when every place is done with.
void ReadPlaces(const std::vector<CommandPlace>& places, unsigned jobs,
                const std::function<void(size_t place)>& readHere,
                const std::function<void(size_t place, PlaceSteps& steps)>& readElsewhere);

// Where a place's text and error lines go: to the streams at once for a
// place read on the command's thread, else handed over to it.
class PlaceOutput
{
public:
    PlaceOutput(FILE* out, FILE* err, PlaceSteps* steps = nullptr)
        : m_out(out), m_err(err), m_steps(steps)
    {}

    // Text for standard output, written whole and handed to the stream;
    // shown: what a plain form says of files, written as WriteShown writes
    // it.
    void Write(std::string text, bool shown);
    // A line for standard error, after "kestrow-cli: ".
    void Say(std::string line);

private:
    FILE* m_out;
    FILE* m_err;
    PlaceSteps* m_steps;
};

#endif
