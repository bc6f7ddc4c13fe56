// An archive or a disk image the converter reads as a folder, opened from
// where it lies: a file, or an entry of the container a file is (entered
// once, its bytes held in memory up to kMostNestedBytes, nested_container.h;
// a container inside that is passed over). A place is opened once to list it while the inputs
// are gathered, and again to convert its pictures, in order, while it
// stays open; nothing of it is held in between, so a tree of many
// archives holds one open at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "container/container.h"
#include "container/nested_container.h"
#include "decode/held_file_source.h"

struct ContainerPlace {
    std::string file;        // the file on disk that is, or holds, the container
    bool nested = false;     // the container is entry `entry` of the file's
    std::size_t entry = 0;
    std::string shown;       // its name in messages: the file, or file/inner path
};

class OpenedContainer {
public:
    // The container at `place`, or null: then `problem` says why it could
    // not be opened in English ("cannot open: ..."), or is "" when the
    // bytes there are no container. A nested place is read from `outer`
    // when given (the file's container, open already), else from its file.
    static std::unique_ptr<OpenedContainer> Open(std::shared_ptr<const ContainerPlace> place, std::string& problem,
                                                 Container* outer = nullptr);

    Container& Get() { return *opened_; }
    const ContainerPlace& Place() const { return *place_; }

    OpenedContainer(const OpenedContainer&) = delete;
    OpenedContainer& operator=(const OpenedContainer&) = delete;

private:
    explicit OpenedContainer(std::shared_ptr<const ContainerPlace> place);
    // The container of entry place_->entry of `outer`, its bytes held.
    bool Nested(Container& outer, std::string& problem);

    std::shared_ptr<const ContainerPlace> place_;
    HeldFileSource file_;
    std::unique_ptr<Container> outer_;  // nested: the file's container
    std::unique_ptr<NestedContainer> nested_;
    std::unique_ptr<Container> container_;  // not nested
    Container* opened_ = nullptr;           // the one of the two
};
