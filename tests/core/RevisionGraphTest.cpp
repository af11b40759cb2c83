// Tests of the revision graph's layout: which row and column each revision
// takes, what it grew from, and what is marked on it; and of the rows a
// drawing of some rows needs.

#include "RevisionGraph.h"
#include "TestEnvironment.h"

#include <sstream>

namespace {

// A log of revisions in rlog's order, with head, default branch and locks.
RevisionLog Log(const std::string& revisions, const char* head, const char* defaultBranch = "",
                std::vector<RevisionLock> locks = {})
{
    RevisionLog log;
    std::istringstream in(revisions);
    for (std::string revision; in >> revision;) {
        RevisionLogRow row;
        row.revision = revision;
        log.rows.push_back(row);
    }
    log.head = head;
    log.defaultBranch = defaultBranch;
    log.locks = std::move(locks);
    return log;
}

// Each row as revision@column<parent's revision, marked * when co checks it
// out and [holder] when locked.
std::string Picture(const RevisionGraph& graph)
{
    std::string out;
    for (const GraphNode& node : graph.nodes) {
        if (!out.empty())
            out += ' ';
        out += node.revision.utf8_string() + "@" + std::to_string(node.column);
        if (node.parent >= 0)
            out += "<" + graph.nodes[node.parent].revision.utf8_string();
        if (node.checkedOut)
            out += "*";
        if (!node.lockHolder.empty())
            out += "[" + node.lockHolder.utf8_string() + "]";
    }
    return out;
}

struct GraphCase
{
    const char* title;
    RevisionLog log;
    std::string picture;
    int columns;
};

} // namespace

TEST(RevisionGraphTest, EachRevisionTakesItsRowAndColumn)
{
    const GraphCase cases[] = {
        {"a trunk alone", Log("1.3 1.2 1.1", "1.3"), "1.3@0<1.2* 1.2@0<1.1 1.1@0", 1},
        {"a trunk of two lines", Log("2.1 1.2 1.1", "2.1"), "2.1@0<1.2* 1.2@0<1.1 1.1@0", 1},
        {"a branch sits above its branch point",
         Log("1.3 1.2 1.1 1.2.1.2 1.2.1.1", "1.3", "", {{"bob", "1.2.1.2"}}),
         "1.3@0<1.2* 1.2.1.2@1<1.2.1.1[bob] 1.2.1.1@1<1.2 1.2@0<1.1 1.1@0", 2},
        {"two branches from one revision, the newer on top", Log("1.2 1.1 1.1.2.1 1.1.1.1", "1.2"),
         "1.2@0<1.1* 1.1.2.1@1<1.1 1.1.1.1@2<1.1 1.1@0", 3},
        {"a branch on a branch lies right of it", Log("1.2 1.1 1.1.1.2 1.1.1.1 1.1.1.1.1.1", "1.2"),
         "1.2@0<1.1* 1.1.1.2@1<1.1.1.1 1.1.1.1.1.1@2<1.1.1.1 1.1.1.1@1<1.1 1.1@0", 3},
        {"two branches from one revision, the older with a branch of its own",
         Log("1.2 1.1 1.1.2.1 1.1.1.2 1.1.1.1 1.1.1.1.1.1", "1.2"),
         "1.2@0<1.1* 1.1.2.1@1<1.1 1.1.1.2@2<1.1.1.1 1.1.1.1.1.1@3<1.1.1.1 1.1.1.1@2<1.1 1.1@0", 4},
        {"branches whose rows do not meet share a column",
         Log("1.3 1.2 1.1 1.2.1.1 1.1.1.1", "1.3"),
         "1.3@0<1.2* 1.2.1.1@1<1.2 1.2@0<1.1 1.1.1.1@1<1.1 1.1@0", 2},
        {"a default branch: co checks out its latest",
         Log("1.2 1.1 1.1.1.2 1.1.1.1", "1.2", "1.1.1"),
         "1.2@0<1.1 1.1.1.2@1<1.1.1.1* 1.1.1.1@1<1.1 1.1@0", 2},
        {"a default branch without revisions marks none", Log("1.1", "1.1", "1.1.3"), "1.1@0", 1},
        {"a branch whose branch point is missing stands alone below", Log("1.2 1.1.1.1", "1.2"),
         "1.2@0* 1.1.1.1@1", 2},
        {"numbers that are no revisions are left out", Log("1.2 x 1 1.2.1 1.1", "1.2"),
         "1.2@0<1.1* 1.1@0", 1},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.title);
        const RevisionGraph graph = LayOutRevisionGraph(c.log);
        EXPECT_EQ(Picture(graph), c.picture);
        EXPECT_EQ(graph.columns, c.columns);
        for (size_t row = 0; row < graph.nodes.size(); ++row) {
            EXPECT_EQ(graph.RowOf(graph.nodes[row].revision), static_cast<int>(row));
            EXPECT_EQ(graph.RowOfLogRow(graph.nodes[row].logRow), static_cast<int>(row));
            EXPECT_EQ(c.log.rows[graph.nodes[row].logRow].revision, graph.nodes[row].revision);
        }
        // The log's other rows have no node.
        size_t placed = 0;
        for (size_t logRow = 0; logRow < c.log.rows.size(); ++logRow)
            placed += graph.RowOfLogRow(logRow) >= 0;
        EXPECT_EQ(placed, graph.nodes.size());
        EXPECT_EQ(graph.RowOfLogRow(c.log.rows.size()), -1);
        EXPECT_EQ(graph.RowOf("9.9"), -1);
    }
}

// Drawing rows from..to needs the nodes from FirstRowReaching(from): every
// line that crosses a row starts at or after it.
TEST(RevisionGraphTest, FirstRowReachingCoversEveryLineThatCrossesARow)
{
    const RevisionGraph graph =
        LayOutRevisionGraph(Log("1.4 1.3 1.2 1.1 1.3.1.3 1.3.1.2 1.3.1.1 1.1.1.1", "1.4"));
    ASSERT_EQ(Picture(graph), "1.4@0<1.3* 1.3.1.3@1<1.3.1.2 1.3.1.2@1<1.3.1.1 1.3.1.1@1<1.3 "
                              "1.3@0<1.2 1.2@0<1.1 1.1.1.1@1<1.1 1.1@0");
    for (int row = 0; row < static_cast<int>(graph.nodes.size()); ++row) {
        int expected = row;
        for (int child = 0; child < row; ++child)
            if (graph.nodes[child].parent >= row)
                expected = std::min(expected, child);
        EXPECT_EQ(graph.FirstRowReaching(row), expected) << "row " << row;
    }
    EXPECT_EQ(graph.FirstRowReaching(3), 0); // the trunk's line from 1.4 to 1.3
    EXPECT_EQ(graph.FirstRowReaching(-5), 0);
}
