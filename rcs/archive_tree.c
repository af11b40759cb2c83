/* An RCS archive as a tree of revisions, and the texts built from it. */

#include "archive_tree.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* ---- Tokens ---------------------------------------------------------------- */

typedef enum
{
    TOKEN_END,
    TOKEN_WORD, /* a number, an identifier or a keyword */
    TOKEN_STRING,
    TOKEN_SEMICOLON,
    TOKEN_COLON,
    TOKEN_BAD /* an @-string without its closing @ */
} TokenKind;

typedef struct Token
{
    TokenKind kind;
    Span span; /* a string's inside */
} Token;

typedef struct Lexer
{
    const char* p;
    const char* end;
} Lexer;

/* What a byte is to the lexer: white space, the end of a word, or part of
   one. */
enum
{
    BYTE_IN_WORD,
    BYTE_SPACE,
    BYTE_ENDS_WORD
};

static unsigned char byte_kind(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\b':
        return BYTE_SPACE;
    case ';':
    case ':':
    case '@':
        return BYTE_ENDS_WORD;
    default:
        return BYTE_IN_WORD;
    }
}

static int is_space(char c)
{
    return byte_kind(c) == BYTE_SPACE;
}

static int ends_word(char c)
{
    return byte_kind(c) != BYTE_IN_WORD;
}

static Token next_token(Lexer* lexer)
{
    Token token = {TOKEN_END, {lexer->end, lexer->end}};
    const char* p = lexer->p;
    while (p < lexer->end && is_space(*p))
        ++p;
    if (p >= lexer->end) {
        lexer->p = p;
        return token;
    }
    token.span.begin = p;
    if (*p == ';' || *p == ':') {
        token.kind = *p == ';' ? TOKEN_SEMICOLON : TOKEN_COLON;
        token.span.end = ++p;
    } else if (*p == '@') {
        const char* inside = ++p;
        for (;;) {
            const char* at = memchr(p, '@', (size_t)(lexer->end - p));
            if (!at) {
                token.kind = TOKEN_BAD;
                p = lexer->end;
                break;
            }
            if (at + 1 < lexer->end && at[1] == '@') {
                p = at + 2;
                continue;
            }
            token.kind = TOKEN_STRING;
            token.span.begin = inside;
            token.span.end = at;
            p = at + 1;
            break;
        }
    } else {
        while (p < lexer->end && !ends_word(*p))
            ++p;
        token.kind = TOKEN_WORD;
        token.span.end = p;
    }
    lexer->p = p;
    return token;
}

static int spans_equal(Span a, Span b)
{
    return a.end - a.begin == b.end - b.begin &&
           (a.begin == a.end || memcmp(a.begin, b.begin, (size_t)(a.end - a.begin)) == 0);
}

static int span_is_text(Span span, const char* word, size_t length)
{
    const Span other = {word, word + length};
    return spans_equal(span, other);
}

/* Whether the span holds exactly the word, a string literal. */
#define span_is(span, word) span_is_text((span), (word), sizeof(word) - 1)

static int is_revision_number(Span span)
{
    if (span.begin >= span.end || *span.begin == '.' || span.end[-1] == '.')
        return 0;
    for (const char* p = span.begin; p < span.end; ++p)
        if ((*p < '0' || *p > '9') && *p != '.')
            return 0;
    return 1;
}

/* Whether the token just read starts a revision's entry: a number, then
   the word that opens the entry. On no, the lexer stays where it was. */
static int starts_entry(Lexer* lexer, Token number, const char* opener, size_t openerLength)
{
    if (number.kind != TOKEN_WORD || !is_revision_number(number.span))
        return 0;
    const Lexer before = *lexer;
    const Token word = next_token(lexer);
    if (word.kind == TOKEN_WORD && span_is_text(word.span, opener, openerLength))
        return 1;
    *lexer = before;
    return 0;
}

/* Reads the values of a phrase up to its ';'. first receives the first
   word or string, all the run from the first value to the last. Returns 0
   when the text ends first. */
static int read_phrase_values(Lexer* lexer, Span* first, Span* all)
{
    const Span none = {lexer->p, lexer->p};
    *first = *all = none;
    int any = 0;
    for (;;) {
        const Token token = next_token(lexer);
        if (token.kind == TOKEN_SEMICOLON)
            return 1;
        if (token.kind == TOKEN_END || token.kind == TOKEN_BAD)
            return 0;
        if (!any && (token.kind == TOKEN_WORD || token.kind == TOKEN_STRING)) {
            *first = token.span;
            all->begin = token.span.begin;
            any = 1;
        }
        all->end = token.span.end;
    }
}

/* ---- Parsing ------------------------------------------------------------------ */

static int add_revision(ArchiveTree* tree, size_t* capacity, Span number)
{
    if (tree->count == *capacity) {
        const size_t grown = *capacity ? 2 * *capacity : 16;
        Revision* more = realloc(tree->revisions, grown * sizeof *more);
        if (!more)
            return TREE_OUT_OF_MEMORY;
        tree->revisions = more;
        *capacity = grown;
    }
    Revision* revision = &tree->revisions[tree->count++];
    memset(revision, 0, sizeof *revision);
    revision->number = number;
    revision->next.begin = revision->next.end = number.end;
    revision->branches = revision->next;
    return TREE_OK;
}

static int parse_admin(Lexer* lexer, ArchiveTree* tree)
{
    Token token = next_token(lexer);
    if (token.kind != TOKEN_WORD || !span_is(token.span, "head"))
        return TREE_MALFORMED;
    Span all;
    if (!read_phrase_values(lexer, &tree->head, &all))
        return TREE_MALFORMED;
    for (;;) {
        const Lexer before = *lexer;
        token = next_token(lexer);
        if (starts_entry(lexer, token, "date", 4)) {
            *lexer = before;
            return TREE_OK;
        }
        if (token.kind != TOKEN_WORD || span_is(token.span, "desc"))
            return TREE_MALFORMED;
        Span first;
        if (!read_phrase_values(lexer, &first, &all))
            return TREE_MALFORMED;
        if (span_is(token.span, "branch"))
            tree->branch = first;
        else if (span_is(token.span, "expand"))
            tree->expand = first;
    }
}

/* Reads the entries of the revisions, up to the description. */
static int parse_deltas(Lexer* lexer, ArchiveTree* tree, size_t* capacity)
{
    Revision* revision = NULL;
    for (;;) {
        const Lexer before = *lexer;
        const Token key = next_token(lexer);
        if (starts_entry(lexer, key, "date", 4)) {
            const int result = add_revision(tree, capacity, key.span);
            if (result != TREE_OK)
                return result;
            revision = &tree->revisions[tree->count - 1];
            Span all;
            if (!read_phrase_values(lexer, &revision->date, &all))
                return TREE_MALFORMED;
            continue;
        }
        if (key.kind == TOKEN_WORD && span_is(key.span, "desc")) {
            *lexer = before;
            return TREE_OK;
        }
        if (key.kind != TOKEN_WORD || !revision)
            return TREE_MALFORMED;
        Span first, all;
        if (!read_phrase_values(lexer, &first, &all))
            return TREE_MALFORMED;
        if (span_is(key.span, "author"))
            revision->author = first;
        else if (span_is(key.span, "state"))
            revision->state = first;
        else if (span_is(key.span, "next"))
            revision->next = first;
        else if (span_is(key.span, "branches"))
            revision->branches = all;
    }
}

/* The deltatexts come in the order of the entries as a rule; any other
   order is found by a search. */
static Revision* revision_for_text(ArchiveTree* tree, size_t expected, Span number)
{
    if (expected < tree->count && spans_equal(number, tree->revisions[expected].number))
        return &tree->revisions[expected];
    return (Revision*)archive_tree_find(tree, number.begin, (size_t)(number.end - number.begin));
}

static int parse_texts(Lexer* lexer, ArchiveTree* tree)
{
    Token token = next_token(lexer);
    if (token.kind != TOKEN_WORD || !span_is(token.span, "desc") ||
        next_token(lexer).kind != TOKEN_STRING)
        return TREE_MALFORMED;
    for (size_t index = 0;; ++index) {
        const Token number = next_token(lexer);
        if (number.kind == TOKEN_END)
            return TREE_OK;
        if (number.kind != TOKEN_WORD || !is_revision_number(number.span))
            return TREE_MALFORMED;
        Revision* revision = revision_for_text(tree, index, number.span);
        if (!revision)
            return TREE_MALFORMED;
        for (;;) {
            const Token key = next_token(lexer);
            if (key.kind != TOKEN_WORD)
                return TREE_MALFORMED;
            if (span_is(key.span, "log") || span_is(key.span, "text")) {
                const Token string = next_token(lexer);
                if (string.kind != TOKEN_STRING)
                    return TREE_MALFORMED;
                if (span_is(key.span, "log")) {
                    revision->log = string.span;
                    continue;
                }
                revision->text = string.span;
                revision->hasText = 1;
                break;
            }
            Span first, all;
            if (!read_phrase_values(lexer, &first, &all))
                return TREE_MALFORMED;
        }
    }
}

int archive_tree_parse(const char* data, size_t size, ArchiveTree* tree)
{
    memset(tree, 0, sizeof *tree);
    Lexer lexer = {data, data + size};
    size_t capacity = 0;
    int result = parse_admin(&lexer, tree);
    if (result == TREE_OK)
        result = parse_deltas(&lexer, tree, &capacity);
    if (result == TREE_OK)
        result = parse_texts(&lexer, tree);
    if (result != TREE_OK)
        archive_tree_free(tree);
    return result;
}

void archive_tree_free(ArchiveTree* tree)
{
    free(tree->revisions);
    memset(tree, 0, sizeof *tree);
}

const Revision* archive_tree_find(const ArchiveTree* tree, const char* number, size_t length)
{
    if (length == 0)
        return NULL;
    for (size_t i = 0; i < tree->count; ++i) {
        const Span candidate = tree->revisions[i].number;
        if ((size_t)(candidate.end - candidate.begin) == length &&
            memcmp(candidate.begin, number, length) == 0)
            return &tree->revisions[i];
    }
    return NULL;
}

static const Revision* find_span(const ArchiveTree* tree, Span number)
{
    return archive_tree_find(tree, number.begin, (size_t)(number.end - number.begin));
}

/* ---- Revision numbers ---------------------------------------------------------- */

static size_t count_fields(Span number)
{
    size_t fields = number.begin < number.end ? 1 : 0;
    for (const char* p = number.begin; p < number.end; ++p)
        fields += *p == '.';
    return fields;
}

/* The number without its last field (and its dot). */
static Span without_last_field(Span number)
{
    const char* p = number.end;
    while (p > number.begin && p[-1] != '.')
        --p;
    const Span shorter = {number.begin, p > number.begin ? p - 1 : p};
    return shorter;
}

/* Whether number is branch followed by one more field. */
static int is_on_branch(Span number, Span branch)
{
    const size_t length = (size_t)(branch.end - branch.begin);
    return (size_t)(number.end - number.begin) > length + 1 &&
           memcmp(number.begin, branch.begin, length) == 0 && number.begin[length] == '.' &&
           count_fields(number) == count_fields(branch) + 1;
}

/* The first revision of branch among the branches that grow at root. */
static const Revision* first_on_branch(const ArchiveTree* tree, const Revision* root, Span branch)
{
    Lexer lexer = {root->branches.begin, root->branches.end};
    for (Token token = next_token(&lexer); token.kind == TOKEN_WORD; token = next_token(&lexer))
        if (is_on_branch(token.span, branch))
            return find_span(tree, token.span);
    return NULL;
}

/* The last revision reached from start by the next pointers, in at most
   as many steps as there are revisions; NULL when a pointer leads nowhere. */
static const Revision* last_on_line(const ArchiveTree* tree, const Revision* start)
{
    const Revision* revision = start;
    for (size_t steps = 0; revision && steps <= tree->count; ++steps) {
        if (revision->next.begin == revision->next.end)
            return revision;
        revision = find_span(tree, revision->next);
    }
    return NULL;
}

const Revision* archive_tree_checked_out(const ArchiveTree* tree)
{
    const Revision* head = find_span(tree, tree->head);
    const size_t fields = count_fields(tree->branch);
    if (fields == 0)
        return head;
    if (fields == 1) {
        /* A line of the trunk: its latest revision, met first from the head. */
        const size_t length = (size_t)(tree->branch.end - tree->branch.begin);
        for (const Revision* r = head; r; r = find_span(tree, r->next)) {
            if ((size_t)(r->number.end - r->number.begin) > length &&
                memcmp(r->number.begin, tree->branch.begin, length) == 0 &&
                r->number.begin[length] == '.')
                return r;
            if (r->next.begin == r->next.end)
                break;
        }
        return NULL;
    }
    if (fields % 2 == 0)
        return find_span(tree, tree->branch);
    const Revision* root = find_span(tree, without_last_field(tree->branch));
    const Revision* first = root ? first_on_branch(tree, root, tree->branch) : NULL;
    return first ? last_on_line(tree, first) : NULL;
}

/* ---- Texts ---------------------------------------------------------------------- */

/* Copies the inside of an @-string into the arena with "@@" as "@". */
static Span unescape(Span string, char** arena)
{
    char* out = *arena;
    const Span written = {out, out};
    const char* p = string.begin;
    while (p < string.end) {
        const char* at = memchr(p, '@', (size_t)(string.end - p));
        const char* stop = at ? at + 1 : string.end;
        memcpy(out, p, (size_t)(stop - p));
        out += stop - p;
        p = at && stop < string.end && *stop == '@' ? stop + 1 : stop;
    }
    *arena = out;
    const Span result = {written.begin, out};
    return result;
}

static size_t count_lines(Span text)
{
    size_t lines = 0;
    for (const char* p = text.begin; p < text.end; ++lines) {
        const char* lf = memchr(p, '\n', (size_t)(text.end - p));
        p = lf ? lf + 1 : text.end;
    }
    return lines;
}

/* Takes the next line of text at *p (with its line feed), or fails at the
   end. */
static int take_line(const char** p, const char* end, TextLine* line)
{
    if (*p >= end)
        return 0;
    const char* lf = memchr(*p, '\n', (size_t)(end - *p));
    const char* stop = lf ? lf + 1 : end;
    line->text = *p;
    line->length = (size_t)(stop - *p);
    *p = stop;
    return 1;
}

/* A text as lines, each with a tag when the text is annotated: the
   revision the line came in with, or while walking down the trunk, one more
   than the index of the line of the annotated text it is. */
typedef struct Lines
{
    TextLine* lines;
    uintptr_t* tags; /* NULL when the lines carry none */
    size_t count;
} Lines;

/* What an edit does to the tags: lines it adds get added; a line it
   deletes that is line i of the annotated text (tag i + 1) came in with
   deleter, which goes into origins[i] unless a newer one is there. */
typedef struct Tagging
{
    uintptr_t added;
    const Revision* deleter;
    const Revision** origins;
} Tagging;

/* Reads a decimal number up to a limit that no real text reaches. */
static int read_number(const char** p, const char* end, size_t* value)
{
    const size_t limit = SIZE_MAX / 16;
    if (*p >= end || **p < '0' || **p > '9')
        return 0;
    *value = 0;
    while (*p < end && **p >= '0' && **p <= '9') {
        *value = *value * 10 + (size_t)(**p - '0');
        if (*value > limit)
            return 0;
        ++*p;
    }
    return 1;
}

static void copy_lines(const Lines* from, size_t begin, size_t end, Lines* to)
{
    memcpy(to->lines + to->count, from->lines + begin, (end - begin) * sizeof *to->lines);
    if (to->tags)
        memcpy(to->tags + to->count, from->tags + begin, (end - begin) * sizeof *to->tags);
    to->count += end - begin;
}

static void note_deleted(const Lines* old, size_t begin, size_t end, const Tagging* tagging)
{
    if (!tagging || !tagging->origins)
        return;
    for (size_t i = begin; i < end; ++i)
        if (old->tags[i] && !tagging->origins[old->tags[i] - 1])
            tagging->origins[old->tags[i] - 1] = tagging->deleter;
}

/*
 * Applies an edit script ("dL N": delete N lines from line L; "aL N": add
 * the N lines that follow after line L; line numbers of the text edited,
 * in rising order) to old, giving new, whose room takes old's lines and
 * the script's. Fails on any command that does not fit old. Tags, where
 * the lines carry them, follow tagging.
 */
static int apply_edits(const Lines* old, Span edits, Lines* new, const Tagging* tagging)
{
    new->count = 0;
    size_t consumed = 0;
    const char* p = edits.begin;
    while (p < edits.end) {
        const char command = *p++;
        size_t line, count;
        if ((command != 'a' && command != 'd') || !read_number(&p, edits.end, &line) ||
            p >= edits.end || *p++ != ' ' || !read_number(&p, edits.end, &count))
            return TREE_MALFORMED;
        if (p < edits.end && *p++ != '\n')
            return TREE_MALFORMED;
        if (command == 'd') {
            if (line < 1 || line - 1 < consumed || count > old->count - (line - 1))
                return TREE_MALFORMED;
            copy_lines(old, consumed, line - 1, new);
            note_deleted(old, line - 1, line - 1 + count, tagging);
            consumed = line - 1 + count;
        } else {
            if (line < consumed || line > old->count)
                return TREE_MALFORMED;
            copy_lines(old, consumed, line, new);
            consumed = line;
            for (size_t i = 0; i < count; ++i, ++new->count) {
                if (!take_line(&p, edits.end, &new->lines[new->count]))
                    return TREE_MALFORMED;
                if (new->tags)
                    new->tags[new->count] = tagging ? tagging->added : 0;
            }
        }
    }
    copy_lines(old, consumed, old->count, new);
    return TREE_OK;
}

/* The revisions whose edits lead from the head's text to target's, in the
   order they apply; depth bounds the branches within branches. */
static int path_to(const ArchiveTree* tree, const Revision* target, const Revision** path,
                   size_t* length, int depth)
{
    const size_t fields = count_fields(target->number);
    if (fields < 2 || fields % 2 != 0 || depth > 64)
        return TREE_MALFORMED;
    const Revision* start;
    if (fields == 2) {
        start = find_span(tree, tree->head);
        if (!start || count_fields(start->number) != 2)
            return TREE_MALFORMED;
    } else {
        const Span branch = without_last_field(target->number);
        const Revision* root = find_span(tree, without_last_field(branch));
        if (!root || path_to(tree, root, path, length, depth + 1) != TREE_OK)
            return TREE_MALFORMED;
        start = first_on_branch(tree, root, branch);
        if (!start || *length >= tree->count)
            return TREE_MALFORMED;
        path[(*length)++] = start;
    }
    for (const Revision* r = start; r != target;) {
        if (r->next.begin == r->next.end || *length >= tree->count)
            return TREE_MALFORMED;
        r = find_span(tree, r->next);
        if (!r)
            return TREE_MALFORMED;
        path[(*length)++] = r;
    }
    return TREE_OK;
}

/* Texts built step by step: the archive's strings unescaped into one
   arena (each is unescaped once at most), and two rooms for lines (with
   their tags) that every edit passes between, each large enough for the
   head's lines and every line an edit adds. */
typedef struct Builder
{
    const ArchiveTree* tree;
    char* arena;
    char* unused;
    TextLine* rooms[2];
    uintptr_t* tagRooms[2];
    int current;
    Lines lines;
} Builder;

static void builder_free(Builder* builder)
{
    free(builder->arena);
    for (int i = 0; i < 2; ++i) {
        free(builder->rooms[i]);
        free(builder->tagRooms[i]);
    }
    memset(builder, 0, sizeof *builder);
}

/* Starts with the head's text; tagged gives its lines tags (all 0). */
static int builder_start(Builder* builder, const ArchiveTree* tree, int tagged)
{
    memset(builder, 0, sizeof *builder);
    builder->tree = tree;
    const Revision* head = find_span(tree, tree->head);
    if (!head || !head->hasText)
        return TREE_MALFORMED;
    size_t arenaSize = 1;
    size_t room = 1;
    for (size_t i = 0; i < tree->count; ++i) {
        arenaSize += (size_t)(tree->revisions[i].text.end - tree->revisions[i].text.begin);
        room += count_lines(tree->revisions[i].text);
    }
    builder->arena = builder->unused = malloc(arenaSize);
    for (int i = 0; i < 2; ++i) {
        builder->rooms[i] = malloc(room * sizeof *builder->rooms[i]);
        builder->tagRooms[i] = tagged ? calloc(room, sizeof *builder->tagRooms[i]) : NULL;
        if (!builder->rooms[i] || (tagged && !builder->tagRooms[i])) {
            builder_free(builder);
            return TREE_OUT_OF_MEMORY;
        }
    }
    if (!builder->arena) {
        builder_free(builder);
        return TREE_OUT_OF_MEMORY;
    }
    builder->lines.lines = builder->rooms[0];
    builder->lines.tags = builder->tagRooms[0];
    const Span text = unescape(head->text, &builder->unused);
    const char* p = text.begin;
    while (take_line(&p, text.end, &builder->lines.lines[builder->lines.count]))
        ++builder->lines.count;
    return TREE_OK;
}

/* Applies the edits of revision to the current text. */
static int builder_apply(Builder* builder, const Revision* revision, const Tagging* tagging)
{
    if (!revision->hasText)
        return TREE_MALFORMED;
    const int other = 1 - builder->current;
    Lines edited = {builder->rooms[other], builder->tagRooms[other], 0};
    const int result =
        apply_edits(&builder->lines, unescape(revision->text, &builder->unused), &edited, tagging);
    builder->lines = edited;
    builder->current = other;
    return result;
}

/* Builds the text of target from the head. */
static int builder_reach(Builder* builder, const Revision* target)
{
    const ArchiveTree* tree = builder->tree;
    const Revision** path = malloc((tree->count + 1) * sizeof *path);
    size_t steps = 0;
    int result = path ? path_to(tree, target, path, &steps, 0) : TREE_OUT_OF_MEMORY;
    for (size_t i = 0; i < steps && result == TREE_OK; ++i)
        result = builder_apply(builder, path[i], NULL);
    free(path);
    return result;
}

int archive_tree_build(const ArchiveTree* tree, const Revision* revision, BuiltText* text)
{
    memset(text, 0, sizeof *text);
    Builder builder;
    int result = builder_start(&builder, tree, 0);
    if (result != TREE_OK)
        return result;
    result = builder_reach(&builder, revision);
    if (result == TREE_OK) {
        /* The lines and the arena pass to text. */
        text->lines = builder.lines.lines;
        text->count = builder.lines.count;
        text->unescaped = builder.arena;
        builder.rooms[builder.current] = NULL;
        builder.arena = NULL;
    }
    builder_free(&builder);
    return result;
}

/*
 * Annotates a revision of the trunk: its text is built from the head, then
 * the trunk is walked down to its root. A line of the text that an edit on
 * the way deletes came in with the revision above that edit; the lines
 * left at the root came in with the root.
 */
static int annotate_trunk(Builder* builder, const Revision* target)
{
    int result = builder_reach(builder, target);
    if (result != TREE_OK)
        return result;
    const size_t count = builder->lines.count;
    TextLine* lines = malloc((count + 1) * sizeof *lines);
    const Revision** origins = calloc(count + 1, sizeof *origins);
    if (!lines || !origins) {
        free(lines);
        free(origins);
        return TREE_OUT_OF_MEMORY;
    }
    memcpy(lines, builder->lines.lines, count * sizeof *lines);
    for (size_t i = 0; i < count; ++i)
        builder->lines.tags[i] = i + 1;

    const Revision* revision = target;
    for (size_t steps = 0; result == TREE_OK && revision->next.begin != revision->next.end;
         ++steps) {
        const Revision* older = find_span(builder->tree, revision->next);
        if (!older || steps >= builder->tree->count) {
            result = TREE_MALFORMED;
            break;
        }
        const Tagging tagging = {0, revision, origins};
        result = builder_apply(builder, older, &tagging);
        revision = older;
    }
    if (result == TREE_OK) {
        memcpy(builder->lines.lines, lines, count * sizeof *lines);
        for (size_t i = 0; i < count; ++i)
            builder->lines.tags[i] = (uintptr_t)(origins[i] ? origins[i] : revision);
        builder->lines.count = count;
    }
    free(lines);
    free(origins);
    return result;
}

/* Annotates any revision: a branch's revisions carry the lines of the one
   it grew from on, each edit's added lines coming in with its revision. */
static int annotate(Builder* builder, const Revision* target, int depth)
{
    const size_t fields = count_fields(target->number);
    if (fields < 2 || fields % 2 != 0 || depth > 64)
        return TREE_MALFORMED;
    if (fields == 2)
        return annotate_trunk(builder, target);
    const ArchiveTree* tree = builder->tree;
    const Span branch = without_last_field(target->number);
    const Revision* root = find_span(tree, without_last_field(branch));
    if (!root)
        return TREE_MALFORMED;
    int result = annotate(builder, root, depth + 1);
    const Revision* revision = result == TREE_OK ? first_on_branch(tree, root, branch) : NULL;
    for (size_t steps = 0; result == TREE_OK; ++steps) {
        if (!revision || steps > tree->count)
            return TREE_MALFORMED;
        const Tagging tagging = {(uintptr_t)revision, NULL, NULL};
        result = builder_apply(builder, revision, &tagging);
        if (revision == target || revision->next.begin == revision->next.end)
            break;
        revision = find_span(tree, revision->next);
    }
    return result == TREE_OK && revision != target ? TREE_MALFORMED : result;
}

int archive_tree_annotate(const ArchiveTree* tree, const Revision* revision, AnnotatedText* text)
{
    memset(text, 0, sizeof *text);
    Builder builder;
    int result = builder_start(&builder, tree, 1);
    if (result != TREE_OK)
        return result;
    result = annotate(&builder, revision, 0);
    if (result == TREE_OK) {
        text->count = builder.lines.count;
        text->lines = builder.lines.lines;
        text->origins = malloc((text->count + 1) * sizeof *text->origins);
        if (text->origins) {
            for (size_t i = 0; i < text->count; ++i)
                text->origins[i] = (const Revision*)builder.lines.tags[i];
            text->unescaped = builder.arena;
            builder.rooms[builder.current] = NULL;
            builder.arena = NULL;
        } else {
            result = TREE_OUT_OF_MEMORY;
            memset(text, 0, sizeof *text);
        }
    }
    builder_free(&builder);
    return result;
}

void annotated_text_free(AnnotatedText* text)
{
    free(text->lines);
    free(text->origins);
    free(text->unescaped);
    memset(text, 0, sizeof *text);
}

void built_text_free(BuiltText* text)
{
    free(text->lines);
    free(text->unescaped);
    memset(text, 0, sizeof *text);
}
