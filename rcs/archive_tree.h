/* An RCS archive as a tree of revisions, and the texts built from it. */

#ifndef KESTROW_RCS_ARCHIVE_TREE_H
#define KESTROW_RCS_ARCHIVE_TREE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * An RCS archive as a tree of revisions, and the text of any revision built
 * from it. The archive holds the head revision's text whole; every other
 * trunk revision as the edits that make it from the next newer one, and
 * every branch revision as the edits that make it from the one it grew
 * from. Building a revision's text walks that path from the head in one
 * pass over the archive already in memory; nothing is read from a file.
 */

/* A run of the archive's bytes, [begin, end). */
typedef struct Span
{
    const char* begin;
    const char* end;
} Span;

/* One revision as the archive records it; every span points into the
   archive. Strings (log, text) are the insides of their @-strings, with
   "@@" still doubled. */
typedef struct Revision
{
    Span number;
    Span date;
    Span author;
    Span state;
    Span next;     /* the next revision on its line, empty for none */
    Span branches; /* the first revisions of the branches that grow here */
    Span log;
    Span text;
    int hasText; /* the archive holds a text for it */
} Revision;

typedef struct ArchiveTree
{
    Span head;   /* the head revision's number */
    Span branch; /* the default branch, empty for none */
    Span expand; /* the keyword mode's string, empty for none */
    Revision* revisions;
    size_t count;
} ArchiveTree;

/* Result codes. */
enum
{
    TREE_OK = 0,
    TREE_OUT_OF_MEMORY = 1,
    TREE_MALFORMED = 2 /* not an archive, cut short, or a revision or edit that does not fit */
};

/*
 * Parses the whole archive at data (size bytes). On TREE_OK, tree holds the
 * revisions (allocated; release with archive_tree_free); on any other code
 * it holds nothing to release.
 */
int archive_tree_parse(const char* data, size_t size, ArchiveTree* tree);

void archive_tree_free(ArchiveTree* tree);

/* The revision with this number, or NULL. */
const Revision* archive_tree_find(const ArchiveTree* tree, const char* number, size_t length);

/*
 * The revision that co checks out when asked for none: the latest on the
 * default branch when the archive names one (a branch number, or a single
 * number for that line of the trunk), else the head. NULL when the archive
 * names a default branch that holds no revision.
 */
const Revision* archive_tree_checked_out(const ArchiveTree* tree);

/* One line of a built text; length counts its line feed, which only the
   last line may lack. */
typedef struct TextLine
{
    const char* text;
    size_t length;
} TextLine;

typedef struct BuiltText
{
    TextLine* lines;
    size_t count;
    char* unescaped; /* the strings the lines point into */
} BuiltText;

/*
 * Builds the text of revision (one of tree's) as co would take it out,
 * keywords unexpanded. On TREE_OK release it with built_text_free; on any
 * other code text holds nothing to release.
 */
int archive_tree_build(const ArchiveTree* tree, const Revision* revision, BuiltText* text);

void built_text_free(BuiltText* text);

/* A revision's text with, for each line, the revision that brought it in. */
typedef struct AnnotatedText
{
    TextLine* lines;
    const Revision** origins; /* one per line, into the tree */
    size_t count;
    char* unescaped; /* the strings the lines point into */
} AnnotatedText;

/*
 * Annotates revision (one of tree's): a trunk revision's lines are followed
 * down the trunk to the revision that first has them; a branch revision's
 * come from the revision it grew from, or with the branch revision whose
 * edits added them. On TREE_OK release it with annotated_text_free; on any
 * other code text holds nothing to release. The origins point into tree,
 * which must outlive their use.
 */
int archive_tree_annotate(const ArchiveTree* tree, const Revision* revision, AnnotatedText* text);

void annotated_text_free(AnnotatedText* text);

#ifdef __cplusplus
}
#endif

#endif
