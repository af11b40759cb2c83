// Making the benchmarks' tree, and reading it as fast as the core can.

#include "TreeCorpus.h"

#include "TreeWalk.h"

#include <algorithm>

namespace fs = std::filesystem;

// Rounding down means the tree can hold fewer files than asked: 20,000 gives 640 file folders of
// 31, so 19,840.
Shape ShapeFor(long files)
{
    Shape shape{20, 20, 24, 20};
    // Leaf and middle shrink together until 20 files a folder no longer overshoot; for 20,000
    // files, leaf goes 24, 12, 6, 3 and middle 20, 16, 12, 8. Top stays 20, so even tiny counts
    // get 160 file folders.
    while (static_cast<long>(shape.FileFolders()) * shape.filesPerFolder > files && shape.leaf > 1)
        shape.leaf = std::max(1, shape.leaf / 2), shape.middle = std::max(1, shape.middle - 4);
    shape.filesPerFolder = std::max(1, static_cast<int>(files / std::max(1, shape.FileFolders())));
    return shape;
}

std::vector<std::string> MakeTree(const fs::path& root, const fs::path& templateDir,
                                  const std::vector<Template>& templates, const Shape& shape)
{
    std::vector<std::string> files;
    int index = 0;
    const auto fill = [&](const fs::path& folder) {
        const Corpus corpus =
            CopyCorpus(templateDir, templates, folder, shape.filesPerFolder, index);
        // Carries the numbering on across folders: with 20 files each, the third folder starts at
        // 40.
        index += shape.filesPerFolder;
        files.insert(files.end(), corpus.files.begin(), corpus.files.end());
    };
    for (int t = 0; t < shape.top; ++t)
        for (int m = 0; m < shape.middle; ++m) {
            const fs::path middle = root / ("t" + std::to_string(t)) / ("m" + std::to_string(m));
            // Top folders get no files, matching FileFolders().
            fill(middle);
            for (int l = 0; l < shape.leaf; ++l)
                fill(middle / ("l" + std::to_string(l)));
        }
    return files;
}

size_t Floor(const fs::path& root)
{
    size_t rows = 0;
    // The total is captured by reference, so the walk must finish before it returns.
    WalkTree(
        root.string() + "/", "",
        {[] { return false; }, {}, [&rows](FolderRows folder) { rows += folder.rows.size(); }});
    return rows;
}
