#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command as on a fresh build machine that has only the package's build dependencies: in private mount
and network namespaces where every file of an installed package that neither the essential packages nor
build-essential and debian/control's Build-Depends pull in is hidden (display servers, window managers,
compositors, X tools and the rest), /etc/hosts is gone, the network is the loopback device alone, no X11 or
Wayland socket is reachable, and the environment holds PATH, LANG and what is given on the command line.

Usage: tools/bare_run.py SOURCE_DIR [NAME=VALUE...] -- COMMAND...   (as root: it mounts)
"""
import os
import re
import stat
import subprocess
import sys
import tempfile


def names(relation):
    """The package names of a relation field, every alternative included."""
    found = []
    for part in re.split(r"[,|]", relation):
        part = re.sub(r"\(.*?\)|\[.*?\]|<.*?>", "", part).strip()
        if part:
            found.append(part.split(":")[0])
    return found


def build_dependencies(source_dir):
    """build-essential and the Build-Depends for this architecture and the active build profiles."""
    script = ('my $c = Dpkg::Control::Info->new($ARGV[0])->get_source;'
              'print deps_parse(join(", ", "build-essential", $c->{"Build-Depends"}),'
              ' build_dep => 1, reduce_profiles => 1, reduce_arch => 1);')
    text = subprocess.run(["perl", "-MDpkg::Control::Info", "-MDpkg::Deps", "-e", script,
                           os.path.join(source_dir, "debian/control")],
                          check=True, capture_output=True, text=True).stdout
    return names(text)


def installed_packages():
    """name -> (essential, provides, depends) of every installed package."""
    out = subprocess.run(["dpkg-query", "-W", "-f",
                          "${Package}\t${db:Status-Abbrev}\t${Essential}\t${Provides}\t"
                          "${Depends}, ${Pre-Depends}\n"],
                         check=True, capture_output=True, text=True).stdout
    packages = {}
    for line in out.splitlines():
        name, status, essential, provides, depends = line.split("\t")
        if status.startswith("ii"):
            packages[name] = (essential == "yes", names(provides), names(depends))
    return packages


def closure(roots, packages):
    """The installed packages that `roots` need, every installed alternative and provider counted."""
    providers = {}
    for name, (_, provides, _) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, set()).add(name)
    needed, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for candidate in {name} | providers.get(name, set()):
            if candidate in packages and candidate not in needed:
                needed.add(candidate)
                todo.extend(packages[candidate][2])
    return needed


def files_of(package_names):
    if not package_names:
        return set()
    out = subprocess.run(["dpkg-query", "-L", *sorted(package_names)], capture_output=True, text=True).stdout
    return {line for line in out.splitlines() if line.startswith("/")}


def hidden_files(source_dir):
    """The files, with their real folders, that the build machine would not have."""
    packages = installed_packages()
    roots = [name for name, (essential, _, _) in packages.items() if essential] + build_dependencies(source_dir)
    needed = closure(roots, packages)
    kept = files_of(needed)
    hidden = set()
    for path in files_of(set(packages) - needed) - kept:
        if os.path.islink(path) or os.path.isfile(path):
            hidden.add(os.path.join(os.path.realpath(os.path.dirname(path)), os.path.basename(path)))
    return sorted(hidden), sorted(set(packages) - needed)


def mount(*arguments):
    subprocess.run(["mount", *arguments], check=True)


def hide(paths, stage):
    """Lays an overlay over each top folder that holds a path of `paths`, with a whiteout for each."""
    mount("-t", "tmpfs", "kl-bare", stage)
    # /usr last: the mount program itself may be among what it hides.
    tops = sorted({"/" + path.split("/")[1] for path in paths}, key=lambda top: (top == "/usr", top))
    for top in tops:
        os.makedirs(os.path.join(stage, "upper" + top))
        os.makedirs(os.path.join(stage, "work" + top))
    for path in paths:
        whiteout = os.path.join(stage, "upper" + path)
        os.makedirs(os.path.dirname(whiteout), exist_ok=True)
        if not os.path.lexists(whiteout):
            os.mknod(whiteout, stat.S_IFCHR, os.makedev(0, 0))
    for top in tops:
        mount("-t", "overlay", "kl-bare", "-o",
              f"lowerdir={top},upperdir={stage}/upper{top},workdir={stage}/work{top}", top)


def inside(stage, listing, environment, command):
    with open(listing, encoding="utf-8") as f:
        paths = f.read().splitlines()
    # Nothing of this namespace reaches the others.
    mount("--make-rprivate", "/")
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    # The sockets of X servers that run on this machine; abstract ones stay in the other network namespace.
    for folder in ("/tmp/.X11-unix", "/tmp/.ICE-unix", "/tmp/.XIM-unix"):
        if os.path.isdir(folder):
            mount("-t", "tmpfs", "kl-bare", folder)
    # What a fresh system does not have either: the host names file, and programs installed by hand.
    local = [os.path.join("/usr/local", entry) for entry in os.listdir("/usr/local")]
    hide(sorted(set(paths + local + ["/etc/hosts"])), stage)
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "LANG": "C.UTF-8"}
    env.update(environment)
    os.execvpe(command[0], command, env)


def main(argv):
    if len(argv) >= 2 and argv[1] == "--inside":
        stage, listing = argv[2], argv[3]
        split = argv.index("--")
        environment = dict(item.split("=", 1) for item in argv[4:split])
        inside(stage, listing, environment, argv[split + 1:])
    if "--" not in argv or len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    source_dir, settings, command = argv[1], argv[2:split], argv[split + 1:]
    hidden, left_out = hidden_files(source_dir)
    for required in ("Xvfb", "openbox", "weston"):
        if os.path.exists(f"/usr/bin/{required}") and f"/usr/bin/{required}" not in hidden:
            print(f"bare_run: /usr/bin/{required} would stay", file=sys.stderr)
            return 1
    print(f"bare_run: {len(left_out)} packages hidden ({len(hidden)} files), /etc/hosts gone, loopback only")
    with tempfile.TemporaryDirectory() as stage, tempfile.NamedTemporaryFile("w", delete=False) as listing:
        listing.write("\n".join(hidden) + "\n")
        listing.close()
        try:
            return subprocess.run(["unshare", "--mount", "--net", "--fork", sys.executable,
                                   os.path.abspath(__file__), "--inside", stage, listing.name, *settings, "--",
                                   *command]).returncode
        finally:
            os.unlink(listing.name)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
