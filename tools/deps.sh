# Installs the Debian packages named as arguments that are missing, with
# their recommended packages unless the first argument is --no-recommends.
# A package of another architecture is named NAME:ARCH (libsdl2-dev:arm64);
# dpkg is told of that architecture first, once.
# Sourced by run.sh and test.sh; needs root (or sudo) only when something is missing.
velkaro_install_deps() {
    local missing=() options=() foreign=() pkg arch
    if [ "${1:-}" = --no-recommends ]; then
        options=(--no-install-recommends)
        shift
    fi
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    for pkg in "${missing[@]}"; do
        case $pkg in *:*) arch=${pkg##*:} ;; *) continue ;; esac
        [ "$arch" = "$(dpkg --print-architecture)" ] && continue
        dpkg --print-foreign-architectures | grep -qx "$arch" || foreign+=("$arch")
    done
    for arch in $(printf '%s\n' "${foreign[@]}" | sort -u); do
        echo "Adding the $arch architecture to dpkg"
        $sudo dpkg --add-architecture "$arch"
    done
    $sudo apt-get update -q
    # Another architecture's library of a different version than the one
    # installed would make apt remove the installed one: fail instead.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-remove "${options[@]}" "${missing[@]}"
}
