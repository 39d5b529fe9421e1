# Sourced by the scripts that install what they need: installs the Debian packages named that are
# missing, with apt-get (through sudo when not root), saying which under the caller's name.
#
#   . scripts/install-packages.sh
#   install_missing_packages setup g++ cmake ...

install_missing_packages() {
    local caller=$1 package missing=()
    shift
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "$caller: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
