#pragma once

// The host's export "StaticSingletonFactory": returns the instance kept under the type name, creating
// it with the creator when there is none and a creator is given.
using SingletonCreator = void* (*)();
using SingletonDeleter = void (*)(void*);
using StaticSingletonFactoryFn = void* (*)(const char* typeName, SingletonCreator, SingletonDeleter);

namespace LogDetail
{
// Looked up in the main executable once; null when the host does not export it.
StaticSingletonFactoryFn HostSingletonFactory();
} // namespace LogDetail
