#include "framework/rtl/classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "tests/framework/rtl/rtl_test_util.h"

using namespace fw;

namespace {

// A component that records what it is told.
class TProbe : public TComponent {
    FW_CLASS(TProbe, TComponent)
public:
    explicit TProbe(TComponent* owner, std::vector<std::string>* log = nullptr)
        : TComponent(owner), log_(log) {
        ListenForInserts(true);
    }
    ~TProbe() override {
        if (log_) log_->push_back("free " + Name());
    }
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (log_) log_->push_back(Name() + (op == opInsert ? " +" : " -") + c->Name());
    }
    void Click(TObject* sender) { ++clicks; }
    void Other(TObject* sender) {}
    int clicks = 0;

private:
    std::vector<std::string>* log_;
};

class TProbeChild : public TProbe {
    FW_CLASS(TProbeChild, TProbe)
public:
    using TProbe::TProbe;
};

TEST(ObjectModel, ClassNamesAndInheritance) {
    TProbeChild c(nullptr);
    const TObject& o = c;
    EXPECT_EQ(o.ClassName(), "TProbeChild");
    EXPECT_EQ(o.ClassParent(), TProbe::StaticClass());
    EXPECT_TRUE(o.InheritsFrom(TComponent::StaticClass()));
    EXPECT_TRUE(o.InheritsFrom("tpersistent"));
    EXPECT_TRUE(o.InheritsFrom("TObject"));
    EXPECT_FALSE(o.InheritsFrom("TList"));
    EXPECT_FALSE(TProbe::StaticClass()->InheritsFrom(TProbeChild::StaticClass()));
    EXPECT_TRUE(o.Is<TProbe>());
    EXPECT_EQ(EReadError("x").ClassParent()->Name(), "EFilerError");

    RegisterClass<TProbeChild>();
    EXPECT_EQ(GetClass("tprobechild"), TProbeChild::StaticClass());
    EXPECT_EQ(GetClass("TNothing"), nullptr);
    // The list of registered classes holds it, once, and forgets it when it is unregistered.
    const auto listed = [] {
        const std::vector<TClass> all = GetRegisteredClasses();
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](TClass a, TClass b) {
            return UpperCase(a->Name()) < UpperCase(b->Name());
        }));
        return std::count(all.begin(), all.end(), TProbeChild::StaticClass());
    };
    EXPECT_EQ(listed(), 1);
    UnRegisterClass(TProbeChild::StaticClass());
    EXPECT_EQ(listed(), 0);
    RegisterClass<TProbeChild>();
    EXPECT_EQ(listed(), 1);
    try {
        FindClass("TNothing");
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNothing not found");
    }
    TComponent owner(nullptr);
    TObject* made = TProbeChild::StaticClass()->Creator()(&owner);
    EXPECT_EQ(made->ClassName(), "TProbeChild");
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(Methods, ComparableAssignableCallable) {
    TProbe a(nullptr), b(nullptr);
    TNotifyEvent e1(&a, &TProbe::Click), e2(&a, &TProbe::Click), e3(&b, &TProbe::Click),
        e4(&a, &TProbe::Other);
    EXPECT_TRUE(e1 == e2);
    EXPECT_FALSE(e1 == e3);  // other object
    EXPECT_FALSE(e1 == e4);  // other method
    EXPECT_TRUE(static_cast<bool>(e1));
    e1(nullptr);
    e2(nullptr);
    EXPECT_EQ(a.clicks, 2);
    TNotifyEvent saved = e3;
    e3 = nullptr;
    EXPECT_FALSE(e3);
    EXPECT_TRUE(e3 == nullptr);
    e3(nullptr);  // calling an empty event does nothing
    EXPECT_EQ(b.clicks, 0);
    saved(nullptr);
    EXPECT_EQ(b.clicks, 1);
    // A raw record turns back into the typed event only for the same signature.
    EXPECT_TRUE(TNotifyEvent::FromRaw(saved.Raw()) == saved);
    EXPECT_FALSE(TMethod<int(int)>::FromRaw(saved.Raw()));
    // An inherited method bound through the derived class equals the base binding.
    TProbeChild child(nullptr);
    EXPECT_TRUE(TNotifyEvent(&child, &TProbeChild::Click) ==
                TNotifyEvent(static_cast<TProbe*>(&child), &TProbe::Click));
}

TEST(Persistent, AssignErrorNamesBothClasses) {
    TPersistent p;
    TStringList s;
    try {
        s.Assign(&p);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TStringList");
    }
    try {
        p.Assign(nullptr);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TPersistent");
    }
}

TEST(Component, OwnerTreeFreesAndNotifies) {
    std::vector<std::string> log;
    auto* root = new TProbe(nullptr, &log);
    root->SetName("Root");
    auto* a = new TProbe(root, &log);
    a->SetName("A");
    auto* b = new TProbe(root, &log);
    b->SetName("B");
    auto* inner = new TProbe(a, &log);
    inner->SetName("Inner");
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(root->FindComponent("a"), a);
    EXPECT_EQ(root->FindComponent("Inner"), nullptr);  // owned by A, not by Root
    EXPECT_THROW(root->Components(2), EListError);

    // Duplicate and invalid names.
    auto* c = new TProbe(root, &log);
    EXPECT_THROW(c->SetName("b"), EComponentError);
    try {
        c->SetName("1x");
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Component name \"1x\" is not a valid identifier");
    }
    delete c;  // a component freed directly leaves its owner
    EXPECT_EQ(root->ComponentCount(), 2);

    // Free notification between components of different owners.
    TProbe outsider(nullptr, &log);
    outsider.SetName("Out");
    outsider.FreeNotification(b);
    log.clear();
    delete b;
    // The destructor body runs first; then the ones who asked, then the owner, which passes it down.
    EXPECT_EQ(log, (std::vector<std::string>{"free B", "Out -B", "Inner -B", "A -B", "Root -B"}));
    EXPECT_EQ(root->ComponentCount(), 1);

    log.clear();
    delete root;
    // The owner's destructor body runs, then it frees what it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"free Root", "free A", "free Inner"}));
}

// A component that does not ask to hear about insertions.
class TQuietProbe : public TProbe {
    FW_CLASS(TQuietProbe, TProbe)
public:
    explicit TQuietProbe(TComponent* owner, std::vector<std::string>* log = nullptr) : TProbe(owner, log) {
        ListenForInserts(false);
    }
    using TComponent::ListenForInserts;
};

TEST(Component, InsertionsReachListenersRemovalsReachEveryone) {
    std::vector<std::string> log;
    TQuietProbe root(nullptr, &log);
    root.SetName("Root");
    auto* quiet = new TQuietProbe(&root, &log);
    quiet->SetName("Quiet");
    auto* holder = new TQuietProbe(&root, &log);
    holder->SetName("Holder");
    auto* deep = new TProbe(holder, &log);  // listens: its quiet owner passes insertions on
    deep->SetName("Deep");
    auto* near = new TProbe(&root, &log);
    near->SetName("Near");

    log.clear();
    auto* added = new TQuietProbe(nullptr, &log);
    added->SetName("Added");
    root.InsertComponent(added);
    // The holder hears it because it passes it on.
    EXPECT_EQ(log, (std::vector<std::string>{"Near +Added", "Deep +Added", "Holder +Added", "Root +Added"}));

    // Once nothing below the holder listens, it is left out as well.
    deep->SetName("Deep2");
    holder->RemoveComponent(deep);
    log.clear();
    auto* later = new TQuietProbe(&root, &log);
    EXPECT_EQ(log, (std::vector<std::string>{"Near +", "Root +"}));
    holder->InsertComponent(deep);

    // Every component below the owner learns of a removal.
    log.clear();
    root.RemoveComponent(added);
    EXPECT_EQ(log, (std::vector<std::string>{" -Added", "Added -Added", "Near -Added", "Deep2 -Added",
                                             "Holder -Added", "Quiet -Added", "Root -Added"}));
    delete added;

    // A handler that frees a sibling while a removal is told: the walk stays inside the live list.
    class TFreeing : public TQuietProbe {
    public:
        using TQuietProbe::TQuietProbe;
        void Notification(TComponent* c, TOperation op) override {
            TQuietProbe::Notification(c, op);
            if (op == opRemove && victim) delete std::exchange(victim, nullptr);
        }
        TComponent* victim = nullptr;
    };
    auto* freeing = new TFreeing(&root, &log);
    freeing->SetName("Freeing");
    freeing->victim = quiet;
    log.clear();
    root.RemoveComponent(later);
    delete later;
    EXPECT_EQ(root.FindComponent("Quiet"), nullptr);
    EXPECT_EQ(root.ComponentCount(), 3);  // Holder, Near, Freeing
}

TEST(Component, NamesFollowRenamesMovesAndRemovals) {
    TComponent root(nullptr), other(nullptr);
    auto* a = new TComponent(&root);
    a->SetName("Alpha");
    auto* b = new TComponent(&root);
    b->SetName("Beta");
    EXPECT_EQ(root.FindComponent("ALPHA"), a);

    a->SetName("Gamma");
    EXPECT_EQ(root.FindComponent("alpha"), nullptr);
    EXPECT_EQ(root.FindComponent("gamma"), a);
    b->SetName("Alpha");  // the old name is free again
    EXPECT_EQ(root.FindComponent("Alpha"), b);
    EXPECT_THROW(a->SetName("ALPHA"), EComponentError);

    other.InsertComponent(b);
    EXPECT_EQ(root.FindComponent("Alpha"), nullptr);
    EXPECT_EQ(other.FindComponent("alpha"), b);
    delete a;
    EXPECT_EQ(root.FindComponent("Gamma"), nullptr);
}

TEST(Component, FreeNotificationCanBeRemovedAndIsMutual) {
    std::vector<std::string> log;
    TProbe x(nullptr, &log);
    x.SetName("X");
    {
        TProbe y(nullptr, &log);
        y.SetName("Y");
        y.FreeNotification(&x);
        y.RemoveFreeNotification(&x);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"free Y"}));
    {
        TProbe z(nullptr, &log);
        z.SetName("Z");
        x.FreeNotification(&z);  // links both ways: freeing z tells x as well
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"free Z", "X -Z"}));
}

// Many components linked to one: the one freed tells the others newest link first, skips the
// links taken back, and copes with a handler that frees another linked component on the way; a
// component freed first takes its link out of the shared one's list. Run with a few links and with
// more than a list searches one by one; the sanitizer build checks that no freed one is touched.
TEST(Component, FreeNotificationWithManyLinksKeepsOrderAndRemovals) {
    struct TSpoke : TComponent {
        std::vector<std::string>* log;
        TComponent* hub = nullptr;
        TComponent* victim = nullptr;  // freed by this one when it hears of the hub's freeing
        TSpoke(std::vector<std::string>* l, const std::string& name) : TComponent(nullptr), log(l) {
            SetName(name);
        }
        void Notification(TComponent* c, TOperation op) override {
            TComponent::Notification(c, op);
            if (op != opRemove) return;
            log->push_back(Name() + " -" + c->Name());
            if (c == hub && victim != nullptr) delete std::exchange(victim, nullptr);
        }
    };
    for (const int n : {5, 41, 300}) {
        SCOPED_TRACE(n);
        std::vector<std::string> log;
        auto* hub = new TSpoke(&log, "Hub");
        std::vector<TSpoke*> spokes;
        for (int i = 0; i < n; ++i) {
            spokes.push_back(new TSpoke(&log, "S" + std::to_string(i)));
            spokes.back()->hub = hub;
            spokes.back()->FreeNotification(hub);
            hub->FreeNotification(spokes.back());  // a second link is the same link
        }
        // Every third link taken back, from both ends; the first spoke freed by itself; the last
        // one, told first, frees the second.
        for (int i = 0; i < n; i += 3)
            (i % 2 == 0 ? hub->RemoveFreeNotification(spokes[static_cast<std::size_t>(i)])
                        : spokes[static_cast<std::size_t>(i)]->RemoveFreeNotification(hub));
        delete spokes[1];
        spokes[1] = nullptr;
        EXPECT_EQ(log, (std::vector<std::string>{"Hub -S1"}));
        spokes.back()->victim = spokes[2];
        std::vector<std::string> expected;
        for (int i = n - 1; i >= 0; --i) {
            if (i % 3 == 0 || i == 1 || i == 2) continue;
            expected.push_back("S" + std::to_string(i) + " -Hub");
        }
        spokes[2] = nullptr;
        log.clear();
        delete hub;
        EXPECT_EQ(log, expected);
        // No spoke keeps a link: freeing them tells no one.
        log.clear();
        for (TSpoke* s : spokes) delete s;
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

// Watches on one component: each learns that it was freed, whether made on the stack, on the heap
// or by a handler while the component was being freed, and whichever of them went first; a watch
// that is gone before the component is never touched again (the sanitizer build checks it).
TEST(FreeWatch, EveryWatchLearnsOfTheFreeingAndNoneTouchesAFreedComponent) {
    {
        auto* c = new TComponent(nullptr);
        const TFreeWatch kept(c), nothing(nullptr);
        EXPECT_TRUE(Survives(c, [] {}));
        EXPECT_FALSE(kept.Freed());
        EXPECT_FALSE(Survives(c, [&] { delete c; }));
        EXPECT_TRUE(kept.Freed());
        EXPECT_FALSE(nothing.Freed());
    }
    {
        // Watches go in another order than they came: the first, then one from the middle.
        auto* c = new TComponent(nullptr);
        auto first = std::make_unique<TFreeWatch>(c);
        auto middle = std::make_unique<TFreeWatch>(c);
        const TFreeWatch last(c);
        auto later = std::make_unique<TFreeWatch>(c);
        first.reset();
        middle.reset();
        delete c;
        EXPECT_TRUE(last.Freed());
        EXPECT_TRUE(later->Freed());
        later.reset();
    }
    {
        // A watch made as the component is freed (by a component its freeing notifies) learns it too.
        struct Watcher : TComponent {
            TComponent* watched = nullptr;
            std::unique_ptr<TFreeWatch> late;
            Watcher() : TComponent(nullptr) {}
            void Notification(TComponent* c, TOperation op) override {
                TComponent::Notification(c, op);
                if (op == opRemove && c == watched) late = std::make_unique<TFreeWatch>(c);
            }
        } watcher;
        auto* c = new TComponent(nullptr);
        watcher.watched = c;
        c->FreeNotification(&watcher);
        delete c;
        ASSERT_NE(watcher.late, nullptr);
        EXPECT_TRUE(watcher.late->Freed());
        watcher.late.reset();
    }
}

TEST(Component, StateFlags) {
    TComponent root(nullptr);
    root.SetDesigning(true);
    auto* child = new TComponent(&root);
    EXPECT_TRUE(child->HasState(csDesigning));  // inserted into a designing owner
    root.SetLoadingState(true);
    EXPECT_TRUE(root.HasState(csLoading));
    root.Loaded();
    EXPECT_FALSE(root.HasState(csLoading));
    root.Destroying();
    EXPECT_TRUE(child->HasState(csDestroying));
}

TEST(List, EditsAndBounds) {
    TList l;
    int a = 1, b = 2, c = 3;
    l.Add(&a);
    l.Add(&b);
    l.Insert(0, &c);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.First(), &c);
    EXPECT_EQ(l.IndexOf(&b), 2);
    l.Move(0, 2);
    EXPECT_EQ(l.Last(), &c);
    l.Exchange(0, 1);
    EXPECT_EQ(l[0], &b);
    EXPECT_EQ(l.Remove(&a), 1);
    EXPECT_EQ(l.Remove(&a), -1);
    l.Add(nullptr);
    l.Pack();
    EXPECT_EQ(l.Count(), 2);
    l.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
    EXPECT_EQ(l[0], &b);
    try {
        l.Items(5);
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(l.Insert(-1, nullptr), EListError);
}

// --- string lists -------------------------------------------------------------------------------

class Counter : public TObject {
    FW_CLASS(Counter, TObject)
public:
    void Changed(TObject*) { ++changes; }
    void Changing(TObject*) { ++changings; }
    int changes = 0, changings = 0;
};

TEST(StringList, SortedDuplicatesAndFind) {
    const struct {
        TDuplicates dup;
        bool caseSensitive;
        std::vector<std::string> expected;
        bool throws;
    } cases[] = {
        {dupIgnore, false, {"apple", "Banana", "cherry"}, false},
        {dupAccept, false, {"Apple", "apple", "Banana", "cherry"}, false},  // a duplicate goes first
        {dupError, false, {}, true},
        {dupIgnore, true, {"apple", "Apple", "Banana", "cherry"}, false},  // letters first, then case
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetSorted(true);
        l.SetDuplicates(c.dup);
        l.SetCaseSensitive(c.caseSensitive);
        auto fill = [&] {
            for (const char* s : {"cherry", "apple", "Banana", "Apple"}) l.Add(s);
        };
        if (c.throws) {
            try {
                fill();
                ADD_FAILURE();
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), "String list does not allow duplicates");
            }
            continue;
        }
        fill();
        EXPECT_EQ(l.ToVector(), c.expected);
        int idx = -1;
        EXPECT_TRUE(l.Find("BANANA", idx) || c.caseSensitive);
        EXPECT_FALSE(l.Find("blueberry", idx));
        EXPECT_EQ(l[idx], "cherry");  // where it would go
    }
    TStringList s;
    s.SetSorted(true);
    EXPECT_THROW(s.Insert(0, "x"), EStringListError);
    s.Add("b");
    EXPECT_THROW(s.SetStrings(0, "a"), EStringListError);
    EXPECT_EQ(s.IndexOf("B"), 0);
}

TEST(StringList, TextCommaAndDelimited) {
    TStringList l;
    l.SetText("one\r\ntwo\nthree\rfour");
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(l.Text(), "one\ntwo\nthree\nfour\n");
    l.SetText("a\n\nb\n");
    EXPECT_EQ(l.Count(), 3);  // an empty line in the middle stays; the final break ends the last line

    const struct {
        const char* text;
        std::vector<std::string> items;
        const char* back;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}, "a,b,c"},
        {"a b,c", {"a", "b", "c"}, "a,b,c"},
        {"\"a b\",c", {"a b", "c"}, "\"a b\",c"},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
        {"a,", {"a", ""}, "a,"},
        {"", {}, ""},
        {"\"\"", {""}, "\"\""},
        {"  x  ,  y ", {"x", "y"}, "x,y"},
        {"a,,b", {"a", "", "b"}, "a,,b"},
    };
    for (const auto& c : cases) {
        l.SetCommaText(c.text);
        EXPECT_EQ(l.ToVector(), c.items) << c.text;
        EXPECT_EQ(l.CommaText(), c.back) << c.text;
    }
    l.SetDelimiter(';');
    l.SetQuoteChar('\'');
    l.SetStrictDelimiter(true);
    l.SetDelimitedText("a b;'c;d';e");
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"a b", "c;d", "e"}));
    EXPECT_EQ(l.DelimitedText(), "a b;'c;d';e");
}

TEST(StringList, NamesAndValues) {
    TStringList l;
    l.SetText("Port=COM1\nAddr=80\nnoequals\nEmpty=\nx=a=b");
    EXPECT_EQ(l.Names(0), "Port");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.Values("port"), "COM1");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Values("x"), "a=b");
    EXPECT_EQ(l.ValueFromIndex(1), "80");
    EXPECT_EQ(l.IndexOfName("ADDR"), 1);
    l.SetValue("Addr", "81");
    EXPECT_EQ(l[1], "Addr=81");
    l.SetValue("New", "1");
    EXPECT_EQ(l[l.Count() - 1], "New=1");
    l.SetValue("Port", "");  // an empty value removes the line
    EXPECT_EQ(l.IndexOfName("Port"), -1);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOfName("addr"), -1);
    EXPECT_EQ(l.IndexOf("noequals"), 1);
}

TEST(StringList, ChangeEventsRespectUpdates) {
    Counter counter;
    TStringList l;
    l.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    l.OnChanging = TNotifyEvent(&counter, &Counter::Changing);
    l.Add("a");
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(counter.changings, 1);
    l.BeginUpdate();
    l.Add("b");
    l.Add("c");
    l.Delete(0);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(counter.changings, 2);  // once when the update starts
    l.EndUpdate();
    EXPECT_EQ(counter.changes, 2);  // once when it ends
    l.SetText("x\ny");
    EXPECT_EQ(counter.changes, 3);
}

TEST(StringList, ObjectsExchangeMoveAssign) {
    TStringList l(true);  // owns its objects
    auto* o1 = new TPersistent;
    l.AddObject("one", o1);
    l.AddObject("two", new TPersistent);
    l.Add("three");
    EXPECT_EQ(l.Objects(0), o1);
    EXPECT_EQ(l.IndexOfObject(o1), 0);
    l.Exchange(0, 2);
    EXPECT_EQ(l.Objects(2), o1);
    l.Move(2, 0);
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(l.Objects(0), o1);
    l.Delete(0);  // frees o1; ASan checks the rest
    TStringList copy;
    copy.Assign(&l);
    EXPECT_EQ(copy.ToVector(), (std::vector<std::string>{"three", "two"}));
    EXPECT_TRUE(copy.Equals(&l));
    EXPECT_THROW(l.Get(2), EStringListError);
    EXPECT_THROW(l.Delete(-1), EStringListError);
}

TEST(StringList, FilesUtf8AndCp1251) {
    rtltest::TempDir dir;
    rtltest::WriteAll(dir.Path("cp.txt"), "\xD1\xE8\xF1\xF2\xE5\xEC\xE0\r\nline2");
    rtltest::WriteAll(dir.Path("u8.txt"),
                      "\xEF\xBB\xBF"
                      "Система\nline2\n");
    for (const char* f : {"cp.txt", "u8.txt"}) {
        TStringList l;
        l.LoadFromFile(dir.Path(f));
        EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Система", "line2"})) << f;
    }
    TStringList l;
    l.Add("Порт");
    l.SaveToFile(dir.Path("out.txt"));
    EXPECT_EQ(rtltest::ReadAll(dir.Path("out.txt")), "Порт\n");
    TMemoryStream ms;
    l.SaveToStream(&ms);
    ms.SetPosition(0);
    TStringList back;
    back.LoadFromStream(&ms);
    EXPECT_EQ(back[0], "Порт");
    EXPECT_THROW(l.LoadFromFile(dir.Path("none.txt")), EFOpenError);
    EXPECT_EQ(l[0], "Порт");  // a failed load keeps the list
}

// --- collections --------------------------------------------------------------------------------

class TItem : public TCollectionItem {
    FW_CLASS(TItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    int value = 0;
    void Assign(TPersistent* source) override {
        if (auto* s = dynamic_cast<TItem*>(source)) {
            value = s->value;
            return;
        }
        TCollectionItem::Assign(source);
    }
};

TEST(Collection, ItemsIdsIndexesAndAssign) {
    std::unique_ptr<TCollection> c(TCollection::Create<TItem>());
    auto* a = static_cast<TItem*>(c->Add());
    auto* b = static_cast<TItem*>(c->Add());
    auto* d = static_cast<TItem*>(c->Insert(0));
    a->value = 1;
    b->value = 2;
    d->value = 3;
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->Items(0), d);
    EXPECT_EQ(d->Index(), 0);
    EXPECT_EQ(a->ID(), 0);
    EXPECT_EQ(d->ID(), 2);
    EXPECT_EQ(c->FindItemID(1), b);
    b->SetIndex(0);
    EXPECT_EQ(c->Items(0), b);
    delete a;  // an item freed directly leaves its collection
    EXPECT_EQ(c->Count(), 2);
    std::unique_ptr<TCollection> copy(TCollection::Create<TItem>());
    copy->Assign(c.get());
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(static_cast<TItem*>(copy->Items(0))->value, 2);
    EXPECT_EQ(static_cast<TItem*>(copy->Items(1))->value, 3);
    c->Delete(0);
    EXPECT_EQ(c->Count(), 1);
    EXPECT_THROW(c->Items(1), EListError);
    c->Clear();
    EXPECT_EQ(c->Count(), 0);
}

// A collection frees its items from the last one, and each item leaves the collection's list as it
// goes: a search from the list's front for every item would take minutes at this size (the test's
// time limit catches it), where freeing in linear time takes a fraction of a second.
TEST(Collection, AMillionItemsAreFreedInLinearTime) {
    constexpr int kItems = 1000000;
    std::unique_ptr<TCollection> c(TCollection::Create<TItem>());
    c->BeginUpdate();
    for (int i = 0; i < kItems; ++i) static_cast<TItem*>(c->Add())->value = i;
    c->EndUpdate();
    ASSERT_EQ(c->Count(), kItems);
    EXPECT_EQ(static_cast<TItem*>(c->Items(kItems - 1))->value, kItems - 1);
    c->Clear();
    EXPECT_EQ(c->Count(), 0);
    // A collection freed while it holds its items frees them the same way.
    for (int i = 0; i < kItems; ++i) c->Add();
    c.reset();
}

}  // namespace
