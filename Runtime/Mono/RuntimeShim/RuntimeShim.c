/* The entry points the engine resolves beside the runtime's stock ones:
 * forwarders to their stock counterparts, predicates built from stock calls,
 * and, where the stock runtime has nothing to set, calls that do nothing. */
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-dl-fallback.h>
#include <mono/utils/mono-publib.h>

#include <dlfcn.h>

#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define SHIM_EXPORT __attribute__((visibility("default")))

/* Runtime settings. */

SHIM_EXPORT void mono_set_assemblies_path_null_separated(const char* folders)
{
    /* The stock call takes one text of folders joined with ':'. */
    size_t length = 0;
    for (const char* entry = folders; entry != NULL && *entry != '\0'; entry += strlen(entry) + 1)
        length += strlen(entry) + 1;
    char* joined = malloc(length + 1);
    if (joined == NULL)
        return;
    joined[0] = '\0';
    for (const char* entry = folders; entry != NULL && *entry != '\0'; entry += strlen(entry) + 1)
    {
        if (joined[0] != '\0')
            strcat(joined, ":");
        strcat(joined, entry);
    }
    mono_set_assemblies_path(joined);
    free(joined);
}

SHIM_EXPORT void mono_orvix_runtime_set_main_args(int argc, char** argv)
{
    mono_runtime_set_main_args(argc, argv);
}

SHIM_EXPORT void mono_orvix_set_data_dir(const char* folder)
{
    (void)folder;
}

SHIM_EXPORT void mono_orvix_set_embeddinghostname(const char* name)
{
    (void)name;
}

SHIM_EXPORT void mono_orvix_set_vprintf_func(void* function)
{
    (void)function;
}

/* The stock runtime has no plug-in lookup: the callback becomes the first
 * library fallback, which the runtime asks when its own search for a
 * library that managed code imports fails. */
typedef const char* (*FindPluginCallback)(const char* name);
static FindPluginCallback g_FindPlugin;

static void* FindPluginLoad(const char* name, int flags, char** error, void* userData)
{
    (void)flags; /* the runtime's own flag bits, not the loader's */
    (void)error;
    (void)userData;
    FindPluginCallback find = __atomic_load_n(&g_FindPlugin, __ATOMIC_ACQUIRE);
    const char* path = find != NULL && name != NULL ? find(name) : NULL;
    return path != NULL ? dlopen(path, RTLD_LAZY) : NULL;
}

static void* FindPluginSymbol(void* library, const char* name, char** error, void* userData)
{
    (void)error;
    (void)userData;
    return dlsym(library, name);
}

static void* FindPluginClose(void* library, void* userData)
{
    (void)userData;
    dlclose(library);
    return NULL;
}

SHIM_EXPORT void mono_set_find_plugin_callback(void* callback)
{
    static int s_Registered;
    __atomic_store_n(&g_FindPlugin, (FindPluginCallback)callback, __ATOMIC_RELEASE);
    if (callback != NULL && !s_Registered)
    {
        s_Registered = 1;
        mono_dl_fallback_register(FindPluginLoad, FindPluginSymbol, FindPluginClose, NULL);
    }
}

SHIM_EXPORT void mono_verifier_set_mode(int mode)
{
    (void)mode;
}

SHIM_EXPORT void mono_security_set_mode(int mode)
{
    (void)mode;
}

SHIM_EXPORT void mono_orvix_socket_security_enabled_set(int enabled)
{
    (void)enabled;
}

SHIM_EXPORT void mono_runtime_unhandled_exception_policy_set(int policy)
{
    (void)policy;
}

/* No slot inside the stock class records: user data lives in the side table. */
SHIM_EXPORT int mono_class_get_userdata_offset(void)
{
    return -1;
}

/* Shutdown and domain references: the stock cleanup does what is needed. */

SHIM_EXPORT void mono_thread_suspend_all_other_threads(void) {}
SHIM_EXPORT void mono_thread_pool_cleanup(void) {}
SHIM_EXPORT void mono_threads_set_shutting_down(void) {}
SHIM_EXPORT void mono_thread_push_appdomain_ref(MonoDomain* domain)
{
    (void)domain;
}
SHIM_EXPORT void mono_thread_pop_appdomain_ref(void) {}

SHIM_EXPORT void mono_orvix_jit_cleanup(MonoDomain* domain)
{
    mono_jit_cleanup(domain);
}

SHIM_EXPORT void mono_orvix_domain_set_config(MonoDomain* domain, const char* baseFolder, const char* configFile)
{
    mono_domain_set_config(domain, baseFolder, configFile);
}

/* The stock name record is opaque and callers hand it straight to a lookup:
 * each thread keeps its latest parsed record, released at its next parse or
 * when the thread ends, so lookups by name leak nothing. */
static pthread_key_t g_ParsedNameKey;
static pthread_once_t g_ParsedNameKeyOnce = PTHREAD_ONCE_INIT;

static void ReleaseParsedName(void* name)
{
    if (name == NULL)
        return;
    mono_assembly_name_free((MonoAssemblyName*)name);
    mono_free(name);
}

static void MakeParsedNameKey(void)
{
    pthread_key_create(&g_ParsedNameKey, ReleaseParsedName);
}

SHIM_EXPORT mono_bool mono_assembly_name_parse(const char* name, MonoAssemblyName** parsed)
{
    pthread_once(&g_ParsedNameKeyOnce, MakeParsedNameKey);
    ReleaseParsedName(pthread_getspecific(g_ParsedNameKey));
    *parsed = mono_assembly_name_new(name);
    pthread_setspecific(g_ParsedNameKey, *parsed);
    return *parsed != NULL;
}

/* Classes. */

SHIM_EXPORT MonoClass* mono_orvix_class_get(MonoImage* image, uint32_t token)
{
    return mono_class_get(image, token);
}

enum
{
    kTypeAttributeInterface = 0x20,
    kTypeAttributeAbstract = 0x80,
    kFieldAttributeStatic = 0x10,
};

static mono_bool IsBlittableType(MonoType* type, int depth)
{
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_I1: case MONO_TYPE_U1: case MONO_TYPE_I2: case MONO_TYPE_U2:
    case MONO_TYPE_I4: case MONO_TYPE_U4: case MONO_TYPE_I8: case MONO_TYPE_U8:
    case MONO_TYPE_R4: case MONO_TYPE_R8: case MONO_TYPE_I: case MONO_TYPE_U: case MONO_TYPE_PTR:
        return 1;
    case MONO_TYPE_VALUETYPE:
    {
        if (depth > 32)
            return 0;
        MonoClass* klass = mono_class_from_mono_type(type);
        if (mono_class_is_enum(klass))
            return 1;
        void* iterator = NULL;
        MonoClassField* field;
        while ((field = mono_class_get_fields(klass, &iterator)) != NULL)
        {
            if ((mono_field_get_flags(field) & kFieldAttributeStatic) != 0)
                continue;
            if (!IsBlittableType(mono_field_get_type(field), depth + 1))
                return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

SHIM_EXPORT mono_bool mono_class_is_blittable(MonoClass* klass)
{
    return mono_class_is_valuetype(klass) && IsBlittableType(mono_class_get_type(klass), 0);
}

SHIM_EXPORT mono_bool mono_class_is_inflated(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}

/* A generic definition carries its arity in its metadata name. */
SHIM_EXPORT mono_bool mono_class_is_generic(MonoClass* klass)
{
    return !mono_class_is_inflated(klass) && strchr(mono_class_get_name(klass), '`') != NULL;
}

SHIM_EXPORT mono_bool mono_orvix_class_is_interface(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & kTypeAttributeInterface) != 0;
}

SHIM_EXPORT mono_bool mono_orvix_class_is_abstract(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & kTypeAttributeAbstract) != 0;
}

/* Class user data: a side table keyed by class, under one lock since any
 * attached thread may ask. */
typedef struct
{
    MonoClass* klass;
    void* data;
} ClassUserData;

static pthread_mutex_t g_UserDataLock = PTHREAD_MUTEX_INITIALIZER;
static ClassUserData* g_UserData;
static size_t g_UserDataCount;
static size_t g_UserDataCapacity;

SHIM_EXPORT void* mono_class_get_userdata(MonoClass* klass)
{
    void* data = NULL;
    pthread_mutex_lock(&g_UserDataLock);
    for (size_t i = 0; i < g_UserDataCount; ++i)
        if (g_UserData[i].klass == klass)
        {
            data = g_UserData[i].data;
            break;
        }
    pthread_mutex_unlock(&g_UserDataLock);
    return data;
}

SHIM_EXPORT void mono_class_set_userdata(MonoClass* klass, void* data)
{
    pthread_mutex_lock(&g_UserDataLock);
    size_t i = 0;
    while (i < g_UserDataCount && g_UserData[i].klass != klass)
        ++i;
    if (i == g_UserDataCount)
    {
        if (g_UserDataCount == g_UserDataCapacity)
        {
            size_t capacity = g_UserDataCapacity != 0 ? g_UserDataCapacity * 2 : 64;
            ClassUserData* grown = realloc(g_UserData, capacity * sizeof(ClassUserData));
            if (grown == NULL)
            {
                pthread_mutex_unlock(&g_UserDataLock);
                return;
            }
            g_UserData = grown;
            g_UserDataCapacity = capacity;
        }
        g_UserData[i].klass = klass;
        ++g_UserDataCount;
    }
    g_UserData[i].data = data;
    pthread_mutex_unlock(&g_UserDataLock);
}

/* Methods. The stock runtime prints generic arguments in the full name. */

static mono_bool FullNameHas(MonoMethod* method, const char* text)
{
    char* name = mono_method_full_name(method, 0);
    if (name == NULL)
        return 0;
    char* open = strchr(name, '(');
    if (open != NULL)
        *open = '\0';
    const mono_bool found = strstr(name, text) != NULL;
    mono_free(name);
    return found;
}

SHIM_EXPORT mono_bool orvix_mono_method_is_generic(MonoMethod* method)
{
    return FullNameHas(method, "<");
}

/* A generic method's definition is what its metadata token names; an
   instantiation of it is another method under the same token. */
SHIM_EXPORT mono_bool orvix_mono_method_is_inflated(MonoMethod* method)
{
    MonoClass* klass = mono_method_get_class(method);
    if (mono_class_is_inflated(klass))
        return 1;
    if (!FullNameHas(method, "<"))
        return 0;
    return mono_get_method(mono_class_get_image(klass), mono_method_get_token(method), klass) != method;
}

/* A reflected method keeps the runtime's method in its "mhandle" field. */
SHIM_EXPORT MonoMethod* orvix_mono_reflection_method_get_method(MonoObject* reflected)
{
    if (reflected == NULL)
        return NULL;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(reflected), "mhandle");
    if (field == NULL)
        return NULL;
    MonoMethod* method = NULL;
    mono_field_get_value(reflected, field, &method);
    return method;
}

/* Strings, memory and arrays. */

SHIM_EXPORT MonoString* mono_orvix_string_empty_wrapper(void)
{
    return mono_string_empty_wrapper();
}

SHIM_EXPORT void mono_orvix_g_free(void* memory)
{
    mono_free(memory);
}

SHIM_EXPORT MonoArray* mono_orvix_array_new_2d(MonoDomain* domain, MonoClass* elementClass, size_t size0, size_t size1)
{
    uintptr_t lengths[2] = {size0, size1};
    return mono_array_new_full(domain, mono_array_class_get(elementClass, 2), lengths, NULL);
}

SHIM_EXPORT MonoArray* mono_orvix_array_new_3d(MonoDomain* domain, MonoClass* elementClass, size_t size0, size_t size1,
                                               size_t size2)
{
    uintptr_t lengths[3] = {size0, size1, size2};
    return mono_array_new_full(domain, mono_array_class_get(elementClass, 3), lengths, NULL);
}

/* The stock runtime keeps no last loader error to read back. */
SHIM_EXPORT MonoException* mono_orvix_loader_get_last_error_and_error_prepare_exception(void)
{
    return mono_exception_from_name_msg(mono_get_corlib(), "System", "TypeLoadException", "");
}

/* Handles. */

SHIM_EXPORT mono_bool mono_gchandle_is_in_domain(uint32_t handle, MonoDomain* domain)
{
    MonoObject* target = mono_gchandle_get_target(handle);
    return target != NULL && mono_object_get_domain(target) == domain;
}

/* Liveness and heap snapshots: the stock collector has none. */

SHIM_EXPORT void mono_orvix_liveness_stop_gc_world(void) {}
SHIM_EXPORT void mono_orvix_liveness_start_gc_world(void) {}
SHIM_EXPORT void mono_orvix_liveness_finalize(void* state)
{
    (void)state;
}
SHIM_EXPORT void mono_orvix_liveness_free_struct(void* state)
{
    (void)state;
}
SHIM_EXPORT void* mono_orvix_liveness_calculation_begin(MonoClass* filter, int maxCount, void* callback, void* userData,
                                                        void* onWorldStart, void* onWorldStop)
{
    (void)filter, (void)maxCount, (void)callback, (void)userData, (void)onWorldStart, (void)onWorldStop;
    return NULL;
}
SHIM_EXPORT void mono_orvix_liveness_calculation_end(void* state)
{
    (void)state;
}
SHIM_EXPORT void mono_orvix_liveness_calculation_from_root(MonoObject* root, void* state)
{
    (void)root, (void)state;
}
SHIM_EXPORT void mono_orvix_liveness_calculation_from_statics(void* state)
{
    (void)state;
}
SHIM_EXPORT void* mono_orvix_capture_memory_snapshot(void)
{
    return NULL;
}
SHIM_EXPORT void mono_orvix_free_captured_memory_snapshot(void* snapshot)
{
    (void)snapshot;
}
