// The tree of 200,000 files in 10,020 folders that the tree benchmarks
// list, and the floor they are measured against.

#ifndef KESTROW_BENCH_TREECORPUS_H
#define KESTROW_BENCH_TREECORPUS_H

#include "Corpus.h"

// A tree three levels deep: Top folders of Middle folders of Leaf folders;
// the middle and leaf folders hold the files, filesPerFolder each.
struct Shape
{
    int top;
    int middle;
    int leaf;
    int filesPerFolder;

    int Folders() const { return top + top * middle + top * middle * leaf; }
    int FileFolders() const { return top * middle + top * middle * leaf; }
};

// 20 x 20 x 24 folders with 20 files in each middle and leaf folder make
// 10,020 folders and 200,000 files; smaller trees keep the shape.
Shape ShapeFor(long files);

// Fills the tree below root with copies of the templates; returns the
// working files.
std::vector<std::string> MakeTree(const std::filesystem::path& root,
                                  const std::filesystem::path& templateDir,
                                  const std::vector<Template>& templates, const Shape& shape);

// The floor: one thread that walks the tree and reads every row, as the
// listing does, with nothing shown; returns the rows read.
size_t Floor(const std::filesystem::path& root);

#endif
