// The files of this machine, listed by this program.

#include "Place.h"

std::string LocalPlace::List(const std::string& dir, const WalkSteps& steps, const RowUpdates&)
{
    WalkTree(dir, std::string(), steps);
    return std::string();
}
