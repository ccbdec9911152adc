/*
 * Looks up StaticSingletonFactory among the process's global symbols once and keeps the answer,
 * null included.
 */
#include "Utils/Logging/HostFactory.h"

#include <dlfcn.h>

namespace LogDetail
{
StaticSingletonFactoryFn HostSingletonFactory()
{
    static const StaticSingletonFactoryFn factory =
        reinterpret_cast<StaticSingletonFactoryFn>(dlsym(RTLD_DEFAULT, "StaticSingletonFactory"));
    return factory;
}
} // namespace LogDetail
