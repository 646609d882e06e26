// The real runtime (the platform's Mono behind the shim) started once for
// this process from a data folder laid out at build time, with managed
// callers compiled from Tests/Runtime/Mono/Managed.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrayLength.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedThreads.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"

namespace
{
const std::string kData = ORVIX_PROCESS_DATA_FOLDER;

int TableValue(int which)
{
    return which;
}
int TableA()
{
    return TableValue(1);
}
int TableB()
{
    return TableValue(2);
}
int TableC()
{
    return TableValue(3);
}
int TableD()
{
    return TableValue(4);
}
int NativeAdd(int a, int b)
{
    return a + b;
}
int Nested()
{
    return 7;
}

const std::string kLongText(6000, 'x');

void NativeRaise(int which)
{
    switch (which)
    {
    case 0: RaiseNullReferenceError("no %s", "object"); break;
    case 1: RaiseInvalidOperationError("not now %d", 1); break;
    case 2: RaiseIndexOutOfRangeError("index %d", 9); break;
    case 3: RaiseArgumentError("bad %s", "argument"); break;
    case 4: RaiseEngineException("engine %d", 2); break;
    case 5: RaiseArgumentError("%s", kLongText.c_str()); break;
    case 6: RaiseNullReferenceIfNull(nullptr); break;
    case 7: RaiseNullReferenceIfNull(&kLongText); break;
    case 8: RaiseNotImplementedError("later %d", 3); break;
    case 9: RaiseInvalidCastError("cast %s", "no"); break;
    case 10: RaiseSecurityError("%s", "denied"); break;
    case 11: RaiseArgumentNull("target"); break;
    case 12: RaiseManagedException(NewIndexOutOfRangeException("made %d", 4)); break;
    case 13: RaiseManagedException(NewNullReferenceException()); break;
    case 14:
        RaiseObjectDisposed(GetMonoApi().mono_string_new_wrapper("Thing"), GetMonoApi().mono_string_new_wrapper("gone"));
        break;
    default: break;
    }
}

// A registrar of the table form: names ended by a null entry.
const char* const kTableNames[] = {"OrvixEngine.Probe::TableA", "OrvixEngine.Probe::TableB",
                                   "OrvixEngine.Probe::TableC", nullptr, "OrvixEngine.Probe::TableD"};
const void* const kTableFunctions[] = {reinterpret_cast<const void*>(&TableA), reinterpret_cast<const void*>(&TableB),
                                       reinterpret_cast<const void*>(&TableC), nullptr,
                                       reinterpret_cast<const void*>(&TableD)};

void RegisterProbeBindings()
{
    RegisterInternalCall("OrvixEngine.Probe::NativeAdd", reinterpret_cast<const void*>(&NativeAdd));
    RegisterInternalCall("OrvixEngine.Probe::NativeRaise", reinterpret_cast<const void*>(&NativeRaise));
    for (int i = 0; kTableNames[i] != nullptr; ++i)
        RegisterInternalCall(kTableNames[i], kTableFunctions[i]);
    RegisterInternalCall("OrvixEngine.Outer/Inner::Slashed", reinterpret_cast<const void*>(&Nested));
    RegisterInternalCall("OrvixEngine.Outer.Inner::Dotted", reinterpret_cast<const void*>(&Nested));
}

struct Runtime : orvix::test::RealRuntimeStart
{
    MonoImage* scripts = nullptr;
};

// Started on first use and never stopped: the runtime starts once per process.
Runtime& StartedRuntime()
{
    static Runtime runtime = [] {
        Runtime result{orvix::test::StartRealRuntime(kData)};
        if (!result.started)
            return result;
        RegisterProbeBindings();
        MonoApiTable& mono = GetMonoApi();
        mono.mono_domain_assembly_open(mono.mono_domain_get(), (kData + "/Managed/OrvixEngine.dll").c_str());
        MonoAssembly* scripts =
            mono.mono_domain_assembly_open(mono.mono_domain_get(), (kData + "/Managed/OrvixTestScripts.dll").c_str());
        result.scripts = scripts != nullptr ? mono.mono_assembly_get_image(scripts) : nullptr;
        return result;
    }();
    return runtime;
}

class ScriptingRuntimeProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartedRuntime().started) << StartedRuntime().log;
        ASSERT_NE(StartedRuntime().scripts, nullptr);
    }

    MonoObject* CallProbe(const char* method, int parameterCount, void** arguments)
    {
        MonoApiTable& mono = GetMonoApi();
        MonoClass* probe = mono.mono_class_from_name(StartedRuntime().scripts, "OrvixEngine", "Probe");
        MonoMethod* found = mono.mono_class_get_method_from_name(probe, method, parameterCount);
        EXPECT_NE(found, nullptr) << method;
        MonoObject* exception = nullptr;
        MonoObject* result = mono.mono_runtime_invoke(found, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }

    int CallInt(const char* method, int argument)
    {
        void* arguments[] = {&argument};
        MonoObject* boxed = CallProbe(method, 1, arguments);
        return boxed != nullptr ? *static_cast<int*>(GetMonoApi().mono_object_unbox(boxed)) : -100;
    }

    std::string CaughtRaise(int which)
    {
        void* arguments[] = {&which};
        return ReadManagedString(reinterpret_cast<ManagedStringRef>(CallProbe("CatchRaise", 1, arguments)), kMemString)
            .c_str();
    }
};

TEST_F(ScriptingRuntimeProcessTest, StartUpNamesTheFoldersItGaveTheRuntime)
{
    const std::string& log = StartedRuntime().log;
    EXPECT_NE(log.find("Mono path[0] = '" + kData + "/Managed'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Mono config path = '" + kData + "/MonoBleedingEdge/etc'\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_TRUE(IsScriptingRuntimeInitialized());
    EXPECT_TRUE(IsPlatformAssemblyPath((kData + "/Managed/OrvixEngine.dll").c_str()));
}

TEST_F(ScriptingRuntimeProcessTest, ARegisteredInternalCallAnswersManagedCode)
{
    MonoObject* boxed = CallProbe("CallNativeAdd", 0, nullptr);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<int*>(GetMonoApi().mono_object_unbox(boxed)), 42);
}

TEST_F(ScriptingRuntimeProcessTest, ATableRegistrarStopsAtItsNullName)
{
    const int expected[] = {1, 2, 3, -1};
    for (int which = 0; which < 4; ++which)
        EXPECT_EQ(CallInt("CallTable", which), expected[which]) << which;
}

TEST_F(ScriptingRuntimeProcessTest, NestedClassesAreJoinedWithASlash)
{
    EXPECT_EQ(CallInt("CallNested", 0), 7);
    EXPECT_EQ(CallInt("CallNested", 1), -1) << "a dot does not name the nested class";
}

TEST_F(ScriptingRuntimeProcessTest, RaisersReachTheManagedCatchWithTheirText)
{
    struct Case
    {
        int which;
        std::string caught;
    };
    const Case cases[] = {
        {0, "System.NullReferenceException|no object"},
        {1, "System.InvalidOperationException|not now 1"},
        {2, "System.IndexOutOfRangeException|index 9"},
        {3, "System.ArgumentException|bad argument"},
        {4, "OrvixEngine.OrvixException|engine 2"},
        {5, "System.ArgumentException|" + kLongText.substr(0, 5119)},
        {6, "System.NullReferenceException|(null)"},
        {7, "returned"},
        {8, "System.NotImplementedException|later 3"},
        {9, "System.InvalidCastException|cast no"},
        {10, "System.Security.SecurityException|denied"},
        {11, "System.ArgumentNullException|"},
        {12, "System.IndexOutOfRangeException|made 4"},
        {13, "System.NullReferenceException|"},
        {14, "System.ObjectDisposedException|gone"},
    };
    for (const Case& c : cases)
    {
        const std::string caught = CaughtRaise(c.which);
        // The runtime words some messages itself; ours lead them.
        EXPECT_EQ(caught.substr(0, c.caught.size()), c.caught) << c.which;
        if (c.which < 8)
        {
            EXPECT_EQ(caught, c.caught) << c.which;
        }
    }
    EXPECT_NE(CaughtRaise(11).find("target"), std::string::npos) << CaughtRaise(11);
}

// The names the stock runtime lacks, as the shim answers them.
TEST_F(ScriptingRuntimeProcessTest, TheShimAnswersFromTheStockRuntime)
{
    MonoApiTable& mono = GetMonoApi();
    MonoImage* corlib = mono.mono_get_corlib();
    MonoClass* int32 = mono.mono_get_int32_class();
    MonoClass* disposable = mono.mono_class_from_name(corlib, "System", "IDisposable");
    MonoClass* list = mono.mono_class_from_name(corlib, "System.Collections.Generic", "List`1");
    ASSERT_NE(disposable, nullptr);
    ASSERT_NE(list, nullptr);

    EXPECT_EQ(mono.mono_class_get_userdata_offset(), -1);
    int data = 0;
    EXPECT_EQ(mono.mono_class_get_userdata(int32), nullptr);
    mono.mono_class_set_userdata(int32, &data);
    mono.mono_class_set_userdata(disposable, &mono);
    EXPECT_EQ(mono.mono_class_get_userdata(int32), &data);
    EXPECT_EQ(mono.mono_class_get_userdata(disposable), &mono);
    mono.mono_class_set_userdata(int32, nullptr);
    mono.mono_class_set_userdata(disposable, nullptr);

    EXPECT_TRUE(mono.mono_class_is_blittable(int32));
    EXPECT_FALSE(mono.mono_class_is_blittable(mono.mono_get_string_class()));
    EXPECT_TRUE(mono.mono_orvix_class_is_interface(disposable));
    EXPECT_FALSE(mono.mono_orvix_class_is_interface(int32));
    EXPECT_TRUE(mono.mono_orvix_class_is_abstract(mono.mono_get_array_class()));
    EXPECT_FALSE(mono.mono_orvix_class_is_abstract(mono.mono_get_string_class()));
    EXPECT_TRUE(mono.mono_class_is_generic(list));
    EXPECT_FALSE(mono.mono_class_is_inflated(list));
    EXPECT_FALSE(mono.mono_class_is_generic(int32));

    MonoArray* grid = mono.mono_orvix_array_new_2d(mono.mono_domain_get(), int32, 2, 3);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(mono.mono_class_get_rank(mono.mono_object_get_class(reinterpret_cast<MonoObject*>(grid))), 2);
    MonoArray* cube = mono.mono_orvix_array_new_3d(mono.mono_domain_get(), int32, 2, 3, 4);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(mono.mono_class_get_rank(mono.mono_object_get_class(reinterpret_cast<MonoObject*>(cube))), 3);

    MonoException* loaderError = mono.mono_orvix_loader_get_last_error_and_error_prepare_exception();
    ASSERT_NE(loaderError, nullptr);
    EXPECT_STREQ(mono.mono_class_get_name(mono.mono_object_get_class(reinterpret_cast<MonoObject*>(loaderError))),
                 "TypeLoadException");

    MonoObject* object = mono.mono_object_new(mono.mono_domain_get(), mono.mono_get_object_class());
    const uint32_t handle = mono.mono_gchandle_new(object, 1);
    EXPECT_TRUE(mono.mono_gchandle_is_in_domain(handle, mono.mono_domain_get()));
    mono.mono_gchandle_free(handle);

    MonoClass* probe = mono.mono_class_from_name(StartedRuntime().scripts, "OrvixEngine", "Probe");
    MonoMethod* method = mono.mono_class_get_method_from_name(probe, "CallNativeAdd", 0);
    MonoObject* reflected = mono.mono_method_get_object(mono.mono_domain_get(), method, probe);
    EXPECT_EQ(mono.orvix_mono_reflection_method_get_method(reflected), method);
    EXPECT_FALSE(mono.orvix_mono_method_is_generic(method));

    MonoString* empty = mono.mono_orvix_string_empty_wrapper();
    EXPECT_EQ(GetManagedStringLength(reinterpret_cast<ManagedStringRef>(empty)), 0);
    EXPECT_EQ(mono.mono_orvix_capture_memory_snapshot(), nullptr);
    EXPECT_EQ(mono.mono_orvix_liveness_calculation_begin(nullptr, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// The engine's unused-asset collection asks the runtime for a full collection.
TEST_F(ScriptingRuntimeProcessTest, TheEngineCollectsManagedGarbageThroughTheRuntime)
{
    static int generation = -2;
    static void (*original)(int) = nullptr;
    original = GetMonoApi().mono_gc_collect;
    GetMonoApi().mono_gc_collect = [](int collected) {
        generation = collected;
        original(collected);
    };
    ASSERT_NE(GetEngineLifecycleHooks().collectManagedGarbage, nullptr);
    GetEngineLifecycleHooks().collectManagedGarbage();
    GetMonoApi().mono_gc_collect = original;
    EXPECT_EQ(generation, GetMonoApi().mono_gc_max_generation());
}

TEST_F(ScriptingRuntimeProcessTest, WithoutTheExtractionMethodAnExceptionGivesAnEmptyRecord)
{
    ManagedExceptionText text;
    text.message = EngineString("stale");
    text.line = 4;
    ExtractManagedExceptionText(NewArgumentException("%s", "x"), text);
    EXPECT_STREQ(text.message.c_str(), "");
    EXPECT_STREQ(text.processedStackTrace.c_str(), "");
    EXPECT_STREQ(text.rawStackTrace.c_str(), "");
    EXPECT_STREQ(text.file.c_str(), "");
    EXPECT_EQ(text.errorNumber, 0);
    EXPECT_EQ(text.line, -1);
}

TEST_F(ScriptingRuntimeProcessTest, AClassTheImageLacksBecomesSystemException)
{
    MonoException* exception = NewExceptionFromImage(GetMonoApi().mono_get_corlib(), "Nowhere", "Missing", "%s", "m");
    ASSERT_NE(exception, nullptr);
    MonoClass* klass = GetMonoApi().mono_object_get_class(reinterpret_cast<MonoObject*>(exception));
    EXPECT_STREQ(GetMonoApi().mono_class_get_name(klass), "Exception");
    EXPECT_STREQ(GetMonoApi().mono_class_get_namespace(klass), "System");
}

// Counts the runtime's conversions while alive.
struct CountedConversion
{
    static inline int calls = 0;
    static inline char* (*original)(MonoString*) = nullptr;
    static char* Convert(MonoString* string)
    {
        ++calls;
        return original(string);
    }
    CountedConversion()
    {
        calls = 0;
        original = GetMonoApi().mono_string_to_utf8;
        GetMonoApi().mono_string_to_utf8 = &Convert;
    }
    ~CountedConversion() { GetMonoApi().mono_string_to_utf8 = original; }
};

TEST_F(ScriptingRuntimeProcessTest, ShortAsciiStringsAreReadWithoutTheRuntime)
{
    struct Case
    {
        std::u16string units;
        std::string text;
        int runtimeCalls;
    };
    const Case cases[] = {
        {u"Hello", "Hello", 0},
        {std::u16string(300, u'a'), std::string(300, 'a'), 1},
        {std::u16string(256, u'b'), std::string(256, 'b'), 0},
        {u"\u00e9", "\xC3\xA9", 1},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 8));
        std::u16string terminated = c.units;
        MonoString* string = GetMonoApi().mono_string_new_len(GetMonoApi().mono_domain_get(), "", 0);
        if (terminated.find(u'\0') == std::u16string::npos)
            string = GetMonoApi().mono_string_from_utf16(reinterpret_cast<const uint16_t*>(terminated.c_str()));
        else
        {
            string = GetMonoApi().mono_string_new_len(GetMonoApi().mono_domain_get(), c.text.data(),
                                                      uint32_t(c.text.size()));
        }
        CountedConversion counted;
        const EngineString text = ReadManagedString(reinterpret_cast<ManagedStringRef>(string), kMemString);
        EXPECT_EQ(std::string(text.c_str(), text.size()), c.text);
        EXPECT_EQ(CountedConversion::calls, c.runtimeCalls);
    }
    EXPECT_EQ(ReadManagedString(nullptr, kMemString).size(), 0u);
}

TEST_F(ScriptingRuntimeProcessTest, EmptyTextGivesTheSharedEmptyStringAndBadTextAnEmptyOne)
{
    MonoApiTable& mono = GetMonoApi();
    ManagedStringRef shared = reinterpret_cast<ManagedStringRef>(mono.mono_orvix_string_empty_wrapper());
    EXPECT_EQ(NewManagedString(""), shared);
    EXPECT_EQ(NewManagedString(""), NewManagedString(""));
    EXPECT_EQ(NewManagedStringLen("\0abcd", 5), shared);
    const uint16_t noUnits[] = {0};
    EXPECT_EQ(NewManagedStringUTF16(noUnits), shared);

    ManagedStringRef invalid = NewManagedString("\xFF");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(GetManagedStringLength(invalid), 0);

    ManagedStringRef hello = NewManagedString("hello");
    EXPECT_EQ(GetManagedStringLength(hello), 5);
    EXPECT_EQ(GetManagedStringChars(hello)[4], u'o');
    EXPECT_EQ(GetManagedStringLength(nullptr), 0);
    EXPECT_STREQ(EngineStringFromManagedObject(reinterpret_cast<MonoObject*>(hello)).c_str(), "hello");
    MonoObject* notAString = mono.mono_object_new(mono.mono_domain_get(), mono.mono_get_object_class());
    EXPECT_STREQ(EngineStringFromManagedObject(notAString).c_str(), "");
}

// The layout the engine reads directly, as the runtime reports it.
TEST_F(ScriptingRuntimeProcessTest, TheStringAndArrayLayoutsAreTheRuntimes)
{
    MonoApiTable& mono = GetMonoApi();
    int lengthOffset = -1;
    int charsOffset = -1;
    void* iterator = nullptr;
    constexpr int kStaticField = 0x10;
    constexpr int kTypeChar = 3;
    constexpr int kTypeInt32 = 8;
    while (MonoClassField* field = mono.mono_class_get_fields(mono.mono_get_string_class(), &iterator))
    {
        if ((mono.mono_field_get_flags(field) & kStaticField) != 0)
            continue;
        const int type = mono.mono_type_get_type(mono.mono_field_get_type(field));
        if (type == kTypeInt32)
            lengthOffset = int(mono.mono_field_get_offset(field));
        if (type == kTypeChar)
            charsOffset = int(mono.mono_field_get_offset(field));
    }
    EXPECT_EQ(lengthOffset, 16);
    EXPECT_EQ(charsOffset, 20);

    ManagedArrayRef array = NewManagedArray(reinterpret_cast<ScriptingClass*>(mono.mono_get_int32_class()), 4, 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(GetManagedArrayLength(array), 5);
    EXPECT_EQ(ManagedArrayElementAddress(array, 0, 4),
              mono.mono_array_addr_with_size(reinterpret_cast<MonoArray*>(array), 4, 0));
    EXPECT_EQ(static_cast<char*>(ManagedArrayElementAddress(array, 3, 12)), reinterpret_cast<char*>(array) + 68);
}

TEST_F(ScriptingRuntimeProcessTest, ArraysOfTheRuntimeReportTheirElementCount)
{
    const MonoApiTable& mono = GetMonoApi();
    ScriptingClass* intClass = reinterpret_cast<ScriptingClass*>(mono.mono_get_int32_class());
    for (int length : {0, 3, 17})
    {
        ManagedArrayRef array = NewManagedArray(intClass, 4, length);
        ASSERT_NE(array, nullptr) << length;
        EXPECT_EQ(GetManagedArrayLengthUnchecked(array), uint64_t(length));
        EXPECT_EQ(GetManagedArrayLength(array), length);
    }
}

// The count of an array a script made bounds the walk over its elements.
TEST_F(ScriptingRuntimeProcessTest, AnArrayMadeByAScriptReportsItsElementCount)
{
    for (int length : {3, 0, 1})
    {
        void* arguments[] = {&length};
        auto* array = reinterpret_cast<ManagedArrayRef>(CallProbe("MakeWords", 1, arguments));
        ASSERT_NE(array, nullptr) << length;
        EXPECT_EQ(GetManagedArrayLengthUnchecked(array), uint64_t(length));
        ASSERT_EQ(GetManagedArrayLength(array), length);
        std::string joined;
        for (int i = 0; i < GetManagedArrayLength(array); ++i)
            joined += ReadManagedString(*static_cast<ManagedStringRef*>(ManagedArrayElementAddress(array, i, 8)),
                                        kMemString)
                          .c_str();
        std::string expected;
        for (int i = 0; i < length; ++i)
            expected += "word" + std::to_string(i);
        EXPECT_EQ(joined, expected);
    }
}

TEST_F(ScriptingRuntimeProcessTest, ArrayStoresGoThroughTheWriteBarrier)
{
    static int stores = 0;
    static void (*original)(void*, MonoObject*) = nullptr;
    original = GetMonoApi().mono_gc_wbarrier_generic_store;
    stores = 0;
    GetMonoApi().mono_gc_wbarrier_generic_store = [](void* slot, MonoObject* value) {
        ++stores;
        original(slot, value);
    };
    ManagedArrayRef array = NewManagedArray(GetManagedStringClass(), 8, 3);
    ManagedStringRef text = NewManagedString("element");
    SetManagedArrayObject(array, 1, reinterpret_cast<ManagedObjectRef>(text));
    GetMonoApi().mono_gc_wbarrier_generic_store = original;
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(*static_cast<ManagedStringRef*>(ManagedArrayElementAddress(array, 1, 8)), text);
}

// Counts attaches and detaches while alive.
struct CountedAttachment
{
    static inline int attaches = 0;
    static inline int detaches = 0;
    static inline MonoThread* (*attach)(MonoDomain*) = nullptr;
    static inline void (*detach)(MonoThread*) = nullptr;
    CountedAttachment()
    {
        attaches = detaches = 0;
        attach = GetMonoApi().mono_thread_attach;
        detach = GetMonoApi().mono_thread_detach;
        GetMonoApi().mono_thread_attach = [](MonoDomain* domain) {
            ++attaches;
            return attach(domain);
        };
        GetMonoApi().mono_thread_detach = [](MonoThread* thread) {
            ++detaches;
            detach(thread);
        };
    }
    ~CountedAttachment()
    {
        GetMonoApi().mono_thread_attach = attach;
        GetMonoApi().mono_thread_detach = detach;
    }
};

TEST_F(ScriptingRuntimeProcessTest, NestedAttachesAttachOnceAndTheLastDetachDetaches)
{
    CountedAttachment counted;
    MonoDomain* domain = GetMonoApi().mono_get_root_domain();
    int afterFirstDetach = -1;
    std::thread worker([&] {
        AttachThreadToManagedRuntime(domain);
        AttachThreadToManagedRuntime(domain);
        DetachThreadFromManagedRuntime();
        afterFirstDetach = CountedAttachment::detaches;
        DetachThreadFromManagedRuntime();
        DetachThreadFromManagedRuntime();
    });
    worker.join();
    EXPECT_EQ(CountedAttachment::attaches, 1);
    EXPECT_EQ(afterFirstDetach, 0);
    EXPECT_EQ(CountedAttachment::detaches, 1);

    AttachThreadToManagedRuntime(domain);
    DetachThreadFromManagedRuntime();
    EXPECT_EQ(CountedAttachment::attaches, 1) << "the main thread is left alone";
}

TEST_F(ScriptingRuntimeProcessTest, UnderTheLegacyRuntimeAThreadStaysAttached)
{
    CountedAttachment counted;
    SetScriptingRuntimeVersion(kScriptingRuntimeLegacy);
    MonoDomain* domain = GetMonoApi().mono_get_root_domain();
    std::thread worker([&] {
        AttachThreadToManagedRuntime(domain);
        AttachThreadToManagedRuntime(domain);
        DetachThreadFromManagedRuntime();
        // Detach it ourselves so that the thread may end.
        GetMonoApi().mono_thread_detach(GetMonoApi().mono_thread_current());
    });
    worker.join();
    SetScriptingRuntimeVersion(kScriptingRuntimeLatest);
    EXPECT_EQ(CountedAttachment::attaches, 1) << "a thread already in a domain is not attached again";
    EXPECT_EQ(CountedAttachment::detaches, 1) << "only the test's own detach";
}

TEST_F(ScriptingRuntimeProcessTest, AHandleIsFreedOnceAndResolvesByItsMode)
{
    static int frees = 0;
    static void (*original)(uint32_t) = nullptr;
    original = GetMonoApi().mono_gchandle_free;
    frees = 0;
    GetMonoApi().mono_gchandle_free = [](uint32_t handle) {
        ++frees;
        original(handle);
    };
    MonoApiTable& mono = GetMonoApi();
    ScriptingWrapper* object =
        reinterpret_cast<ScriptingWrapper*>(mono.mono_object_new(mono.mono_domain_get(), mono.mono_get_object_class()));
    ManagedHandle strong;
    NewManagedHandle(strong, object, kManagedHandleStrong);
    EXPECT_EQ(strong.mode, kManagedHandleStrong);
    EXPECT_EQ(strong.target, object);
    EXPECT_EQ(GetManagedHandleTarget(strong.handle), object);
    ManagedHandle weak;
    NewManagedHandle(weak, object, kManagedHandleWeak);
    EXPECT_EQ(weak.mode, kManagedHandleWeak);
    EXPECT_EQ(weak.target, nullptr);
    EXPECT_EQ(GetManagedHandleTarget(weak.handle), object);
    FreeManagedHandle(strong);
    FreeManagedHandle(strong);
    FreeManagedHandle(weak);
    mono.mono_gchandle_free = original;
    EXPECT_EQ(frees, 2);
    EXPECT_EQ(strong.handle, -1);
}
} // namespace
