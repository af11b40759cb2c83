// Tests of the tags dialog.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

namespace {

// The cases below point at these texts, so the dialog's message must match word for word.
const wxString SingleWord = "A tag name must be a single word (no space characters) and may not "
                            "contain any of the characters $ , . : ; @";
const wxString Exists = "This tag name already exists.";

// Each test runs the dialog through RunTags and then compares the returned button id with the tag
// and path kept from it.
class TagsTest : public ToolsTest
{
protected:
    // Shows the dialog over names; act works the controls and must end it.
    // Keeps what the dialog tells its caller.
    int RunTags(const wxArrayString* names, std::function<void(KestrowTags&, TagsAccess&)> act)
    {
        // A null names stands for a file without tags: the dialog gets an empty list.
        KestrowTags dialog(nullptr, names ? *names : wxArrayString(), Wx(m_dir));
        WhenShown<KestrowTags>([act](KestrowTags& shown) {
            TagsAccess controls(&shown);
            act(shown, controls);
        });
        const int result = dialog.ShowModal();
        // Judge these two by the returned id: after a refused name and Close, the selected tag
        // still holds the refused text.
        m_selectedTag = dialog.SelectedTag();
        m_exportPath = dialog.ExportPath();
        return result;
    }

    static void Type(TagsAccess& controls, const wxString& text)
    {
        controls.Text()->SetValue(text);
        // Lets the events of the new text be handled, so that the buttons are up to date before a
        // test looks at them.
        Flush();
    }

    static void Choose(TagsAccess& controls, int index)
    {
        // Setting the selection from code sends no event in wxWidgets, so the event of a user's
        // choice is made and sent by hand. Without it the dialog would not learn of the choice.
        controls.Choice()->SetSelection(index);
        wxCommandEvent choice(wxEVT_CHOICE, controls.Choice()->GetId());
        choice.SetEventObject(controls.Choice());
        choice.SetInt(index);
        controls.Choice()->ProcessWindowEvent(choice);
    }

    wxString m_selectedTag;
    wxString m_exportPath;
};

} // namespace

TEST_F(TagsTest, AddTakesOnlyNewNamesThatTheToolsAccept)
{
    // The comparison with these ignores case, so rel_1 and BETA count as taken. It covers whole
    // names: REL_1_0 is accepted although it begins with REL_1.
    const wxString known[] = {"REL_1", "beta"};
    const wxArrayString names(2, known);
    const struct
    {
        const char* name; // UTF-8
        // The refusal expected, or null for a name that Add takes. Of the two names beyond ASCII
        // one is refused and one taken, so being outside ASCII is not in itself a reason to
        // refuse.
        const wxString* message;
    } cases[] = {
        {"with space", &SingleWord},
        {"a:b", &SingleWord},
        {"a@b", &SingleWord},
        {"v1.0", &SingleWord},
        {"$Id", &SingleWord},
        {"a,b", &SingleWord},
        {"a;b", &SingleWord},
        {"tab\there", &SingleWord},
        {"\xe2\x82\xac", &SingleWord},
        {"rel_1", &Exists},
        {"BETA", &Exists},
        {"REL_1_0", nullptr},
        {"\xc3\xa9t\xc3\xa9", nullptr},
        {"it's", nullptr},
        {"2024", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString name = wxString::FromUTF8(c.name);
        TestModalHook hook;
        // Made only for a refused name, and declared out here because it has to live until the
        // hook is checked after the run.
        std::unique_ptr<ExpectMessage> refusal;
        if (c.message) {
            refusal = std::make_unique<ExpectMessage>(*c.message);
            hook.AddExpectation(*refusal);
        }
        const int result = RunTags(&names, [&](KestrowTags& dialog, TagsAccess& controls) {
            Type(controls, name);
            Press(controls.Add());
            // An accepted name has already ended the dialog. After a refusal it is still modal,
            // and without Close ShowModal would not return.
            if (dialog.IsModal()) {
                EXPECT_EQ(controls.Text()->GetValue(), name) << "the text stays for correction";
                Press(controls.Close());
            }
        });
        hook.CheckUnmetExpectations();
        EXPECT_EQ(result, c.message ? int(wxID_CANCEL) : int(ID_TAG_ADD));
        EXPECT_EQ(m_selectedTag, name);
        EXPECT_TRUE(m_exportPath.empty());
    }
}

TEST_F(TagsTest, ButtonsFollowTheChoiceAndTheText)
{
    const wxString known[] = {"REL_1", "beta"};
    const wxArrayString names(2, known);
    // The cast gives both list entries one type; a bare nullptr beside &names would not compile.
    for (const wxArrayString* list : {static_cast<const wxArrayString*>(nullptr), &names}) {
        SCOPED_TRACE(list ? "names" : "no names");
        TestModalHook noMessages;
        EXPECT_EQ(RunTags(list,
                          [list](KestrowTags& dialog, TagsAccess& controls) {
                              EXPECT_EQ(dialog.GetTitle(), "Tags");
                              EXPECT_EQ(controls.Choice()->GetCount(), list ? 2u : 0u);
                              EXPECT_EQ(controls.Choice()->GetSelection(), wxNOT_FOUND);
                              EXPECT_FALSE(controls.Export()->IsEnabled());
                              EXPECT_FALSE(controls.Add()->IsEnabled());
                              // The empty list has no entry 1 to read or choose, so Export is
                              // tried only with names.
                              if (list) {
                                  EXPECT_EQ(controls.Choice()->GetString(1), "beta");
                                  Choose(controls, 1);
                                  EXPECT_TRUE(controls.Export()->IsEnabled());
                              }
                              // Add follows the text alone: it is enabled with or without known
                              // tags, and clearing the text disables it again.
                              Type(controls, "x");
                              EXPECT_TRUE(controls.Add()->IsEnabled());
                              Type(controls, "");
                              EXPECT_FALSE(controls.Add()->IsEnabled());
                              Press(controls.Close());
                          }),
                  wxID_CANCEL);
        noMessages.CheckUnmetExpectations();
    }
}

TEST_F(TagsTest, ExportAsksForAnExistingDirectory)
{
    const wxString known[] = {"REL_1", "beta"};
    const wxArrayString names(2, known);
    const std::string out = Path("out dir");
    MakeDirectory(out);
    MakeDirectory(m_dir);

    TestModalHook hook;
    // The first chooser is cancelled by its empty answer, the second gives the directory. Both
    // must open in m_dir.
    ExpectDirectoryChoice cancel("", Wx(m_dir)), choose(Wx(out), Wx(m_dir));
    hook.AddExpectation(cancel);
    hook.AddExpectation(choose);
    EXPECT_EQ(RunTags(&names,
                      [](KestrowTags& dialog, TagsAccess& controls) {
                          Choose(controls, 1);
                          Press(controls.Export());
                          EXPECT_TRUE(dialog.IsModal()) << "a cancelled chooser keeps the dialog";
                          // Both results stay empty although beta is already chosen in the list;
                          // they are filled only once a directory is given.
                          EXPECT_TRUE(dialog.ExportPath().empty());
                          EXPECT_TRUE(dialog.SelectedTag().empty());
                          // No Close follows, because the directory given this time ends the
                          // dialog with ID_TAG_EXPORT.
                          Press(controls.Export());
                      }),
              ID_TAG_EXPORT);
    hook.CheckUnmetExpectations();
    EXPECT_EQ(m_exportPath, Wx(out));
    EXPECT_EQ(m_selectedTag, "beta");
}
