// Laying out a file's revisions as a graph of lines of development.

#include "RevisionGraph.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using Number = std::vector<long>;

class Layout
{
public:
    explicit Layout(const RevisionLog& log) : m_log(log)
    {
        m_graph.rowOfLogRow.assign(log.rows.size(), -1);
        // Nodes are copied whenever they move, texts and all.
        m_graph.nodes.reserve(log.rows.size());
        m_lineOfNode.reserve(log.rows.size());
        GroupLines();
    }

    RevisionGraph Build()
    {
        // The trunk's lines (1, 2, ...) form one line, newest first.
        std::vector<size_t> trunk;
        for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line)
            if (line->first.size() == 1)
                trunk.insert(trunk.end(), line->second.begin(), line->second.end());
        PlaceLine(trunk, -1);
        // A branch whose branch point is not in the log stands below, alone.
        for (const auto& line : m_lines)
            if (line.first.size() > 1 && !m_placed.count(line.first)) {
                m_placed.insert(line.first);
                PlaceLine(line.second, 0);
            }
        AssignColumns();
        MarkRevisions();
        NoteReaches();
        return std::move(m_graph);
    }

private:
    using Line = std::pair<const Number, std::vector<size_t>>;
    using Branches = std::vector<const Line*>;

    // Each line's log rows, newest first; and the branches at each
    // revision they grow from.
    void GroupLines()
    {
        std::map<Number, std::vector<std::pair<long, size_t>>> lines;
        m_fields.resize(m_log.rows.size());
        // The log lists a line's revisions one after the other: the line
        // of the row before is looked up once.
        Number lineOfRow;
        std::vector<std::pair<long, size_t>>* line = nullptr;
        for (size_t row = 0; row < m_log.rows.size(); ++row) {
            m_fields[row] = RevisionFields(m_log.rows[row].revision);
            const Number& fields = m_fields[row];
            if (fields.size() < 2 || fields.size() % 2 != 0)
                continue;
            if (!line ||
                !std::equal(fields.begin(), fields.end() - 1, lineOfRow.begin(), lineOfRow.end())) {
                lineOfRow.assign(fields.begin(), fields.end() - 1);
                line = &lines[lineOfRow];
            }
            line->push_back({fields.back(), row});
        }
        for (auto& revisions : lines) {
            std::sort(revisions.second.rbegin(), revisions.second.rend());
            std::vector<size_t>& rows = m_lines[revisions.first];
            for (const auto& revision : revisions.second)
                rows.push_back(revision.second);
        }
        for (const Line& branch : m_lines)
            if (branch.first.size() > 1) {
                Branches& at = m_branchesAt[Number(branch.first.begin(), branch.first.end() - 1)];
                at.insert(at.begin(), &branch);
            }
    }

    // The lines that grow from a revision, the newest (highest number) first.
    const Branches& BranchesAt(const Number& revision) const
    {
        static const Branches none;
        const auto found = m_branchesAt.find(revision);
        return found == m_branchesAt.end() ? none : found->second;
    }

    // Places a line's revisions, newest first, each preceded by the lines
    // that grow from it; gives the node of the line's oldest revision.
    int PlaceLine(const std::vector<size_t>& rows, int parentLine)
    {
        const int line = static_cast<int>(m_spans.size());
        m_spans.push_back({-1, -1, parentLine, 0});
        int newer = -1;
        for (size_t row : rows) {
            std::vector<std::pair<int, int>> branches; // oldest node, line
            for (const Line* branch : BranchesAt(m_fields[row])) {
                m_placed.insert(branch->first);
                const int branchLine = static_cast<int>(m_spans.size());
                branches.push_back({PlaceLine(branch->second, line), branchLine});
            }
            const int node = AddNode(row, line);
            if (newer >= 0)
                m_graph.nodes[newer].parent = node;
            for (const auto& branch : branches) {
                m_graph.nodes[branch.first].parent = node;
                m_spans[branch.second].bottom = node;
            }
            newer = node;
        }
        if (m_spans[line].bottom < 0)
            m_spans[line].bottom = newer;
        return newer;
    }

    int AddNode(size_t row, int line)
    {
        const int node = static_cast<int>(m_graph.nodes.size());
        m_graph.nodes.emplace_back();
        GraphNode& added = m_graph.nodes.back();
        added.revision = m_log.rows[row].revision;
        added.logRow = row;
        added.tags = m_log.rows[row].tags;
        m_graph.rowOfLogRow[row] = node;
        m_lineOfNode.push_back(line);
        if (m_spans[line].top < 0)
            m_spans[line].top = node;
        return node;
    }

    // The trunk takes column 0; each branch the first column right of its
    // parent line's where no line placed before meets its rows.
    void AssignColumns()
    {
        std::vector<std::vector<std::pair<int, int>>> taken; // per column: rows from, to
        for (Span& span : m_spans) {
            if (span.top < 0)
                continue;
            int column = span.parentLine < 0 ? 0 : m_spans[span.parentLine].column + 1;
            while (column < static_cast<int>(taken.size()) && Meets(taken[column], span))
                ++column;
            if (column >= static_cast<int>(taken.size()))
                taken.resize(column + 1);
            taken[column].push_back({span.top, span.bottom});
            span.column = column;
        }
        m_graph.columns = static_cast<int>(taken.size());
        for (size_t node = 0; node < m_graph.nodes.size(); ++node)
            m_graph.nodes[node].column = m_spans[m_lineOfNode[node]].column;
    }

    struct Span
    {
        int top;        // the node of the line's newest revision
        int bottom;     // its branch point, or for the trunk its oldest node
        int parentLine; // -1 for the trunk
        int column;
    };

    static bool Meets(const std::vector<std::pair<int, int>>& rows, const Span& span)
    {
        for (const auto& taken : rows)
            if (taken.first <= span.bottom && span.top <= taken.second)
                return true;
        return false;
    }

    // The checked-out revision: the latest on the default branch when there
    // is one, else the head. And each lock's holder.
    void MarkRevisions()
    {
        int checkedOut = m_graph.RowOf(m_log.head);
        if (!m_log.defaultBranch.empty()) {
            const auto line = m_lines.find(RevisionFields(m_log.defaultBranch));
            checkedOut = line == m_lines.end() || line->second.empty()
                             ? -1
                             : m_graph.RowOfLogRow(line->second.front());
        }
        if (checkedOut >= 0)
            m_graph.nodes[checkedOut].checkedOut = true;
        for (const RevisionLock& lock : m_log.locks) {
            const int node = m_graph.RowOf(lock.revision);
            if (node >= 0)
                m_graph.nodes[node].lockHolder = lock.holder;
        }
    }

    void NoteReaches()
    {
        std::vector<int>& first = m_graph.firstReaching;
        first.resize(m_graph.nodes.size());
        for (size_t row = 0; row < first.size(); ++row)
            first[row] = static_cast<int>(row);
        for (size_t child = 0; child < m_graph.nodes.size(); ++child)
            for (int row = static_cast<int>(child) + 1; row <= m_graph.nodes[child].parent; ++row)
                first[row] = std::min(first[row], static_cast<int>(child));
    }

    const RevisionLog& m_log;
    std::vector<Number> m_fields;                  // of each log row
    std::map<Number, std::vector<size_t>> m_lines; // log rows by line, newest first
    std::map<Number, Branches> m_branchesAt;       // by the revision they grow from
    RevisionGraph m_graph;
    std::vector<Span> m_spans; // by line, in the order placed
    std::vector<int> m_lineOfNode;
    std::set<Number> m_placed; // the branches placed
};

} // namespace

int RevisionGraph::FirstRowReaching(int row) const
{
    if (row < 0 || row >= static_cast<int>(firstReaching.size()))
        return row < 0 ? 0 : static_cast<int>(firstReaching.size());
    return firstReaching[row];
}

int RevisionGraph::RowOf(const wxString& revision) const
{
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&revision](const GraphNode& node) {
        return node.revision == revision;
    });
    return found == nodes.end() ? -1 : static_cast<int>(found - nodes.begin());
}

int RevisionGraph::RowOfLogRow(size_t logRow) const
{
    return logRow < rowOfLogRow.size() ? rowOfLogRow[logRow] : -1;
}

RevisionGraph LayOutRevisionGraph(const RevisionLog& log)
{
    return Layout(log).Build();
}

std::vector<long> RevisionFields(const wxString& revision)
{
    std::vector<long> fields;
    // Room for a revision on a branch, as most are, or on the trunk.
    fields.reserve(4);
    long value = 0;
    bool digits = false;
    for (wxUniChar c : revision) {
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + static_cast<long>(c.GetValue() - '0'), 1000000000L);
            digits = true;
        } else {
            fields.push_back(value);
            value = 0;
            digits = false;
        }
    }
    if (digits)
        fields.push_back(value);
    return fields;
}
