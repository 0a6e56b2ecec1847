// "seltree" lines are outside data: any lines are read without a crash,
// within the node limit and with flags inside bank E, and every
// description splits into at most five lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "script/scene_tree_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = qarn::fuzz::splitLines(data, size);
    qarn::SceneTreeDefinition d = qarn::parseSceneTree(lines);
    if (d.nodes.size() > size_t(qarn::kMaxTreeNodes)) std::abort();
    for (size_t i = 0; i < d.nodes.size(); ++i) {
        qarn::SceneNode& n = d.nodes[i];
        if (n.flag < 0 || n.flag > qarn::kMaxTreeFlag || n.kind < qarn::NodeChapter || n.kind > qarn::NodeScene)
            std::abort();
        if (qarn::descriptionLines(n.description).size() > size_t(qarn::kMaxDescriptionLines)) std::abort();
        n.seen = (i & 1) != 0;
    }
    qarn::countScenes(d.nodes);
    for (const qarn::SceneNode& n : d.nodes)
        if (n.seenCount < 0 || n.seenCount > n.totalCount || n.totalCount > qarn::kMaxTreeNodes) std::abort();
    return 0;
}
