"""The two databases the runs go over: SQLite in the service's data folder, and a throwaway
PostgreSQL cluster on loopback. Each gives the service its arguments and reads rows back for the
crash check."""
import glob, os, pwd, shutil, socket, sqlite3, subprocess, tempfile


class Sqlite:
    name = "SQLite"

    def __init__(self, work):
        self.path = os.path.join(work, "data", "vessra.db")  # the service's default in --data
        self.service_args = []

    def rows(self, sql):
        db = sqlite3.connect(f"file:{self.path}?mode=ro", uri=True)
        try:
            return db.execute(sql).fetchall()
        finally:
            db.close()

    def close(self):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Postgres:
    """A private cluster in its own folder, stopped and removed by close(). initdb refuses root, so
    as root the cluster belongs to the `postgres` user. Durability settings stay as shipped (fsync
    and synchronous commit on): the figures are those of a real installation."""
    name = "PostgreSQL"

    def __init__(self, work):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"))
        if not bins:
            raise RuntimeError("PostgreSQL binaries not found under /usr/lib/postgresql/*/bin")
        self.bin = os.path.dirname(bins[-1])
        self.dir = tempfile.mkdtemp(prefix="vessra-pg-")
        self.as_root = os.geteuid() == 0
        if self.as_root:
            owner = pwd.getpwnam("postgres")
            os.chown(self.dir, owner.pw_uid, owner.pw_gid)
        self.port, self.started = free_port(), False
        data = os.path.join(self.dir, "data")
        self._run(f"{self.bin}/initdb -D {data} -U postgres -A trust --no-sync")
        self._run(f"{self.bin}/pg_ctl -D {data} -l {self.dir}/server.log "
                  f"-o '-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1' -w start")
        self.started = True
        self.psql("postgres", "CREATE DATABASE vessra")
        self.service_args = ["--db", f"postgresql://postgres@127.0.0.1:{self.port}/vessra"]

    def _run(self, command):
        argv = ["su", "postgres", "-s", "/bin/sh", "-c", command] if self.as_root else ["sh", "-c", command]
        done = subprocess.run(argv, cwd="/", capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"{command}: {done.stdout}{done.stderr}")

    def psql(self, db, sql):
        done = subprocess.run(["psql", "-X", "-q", "-At", "-F", "\x1f", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1",
                               "-p", str(self.port), "-U", "postgres", "-d", db, "-c", sql],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"psql: {done.stderr}")
        return done.stdout

    def rows(self, sql):
        return [tuple(line.split("\x1f")) for line in self.psql("vessra", sql).splitlines()]

    def close(self):
        if self.started:
            self._run(f"{self.bin}/pg_ctl -D {self.dir}/data -m immediate -w stop")
        shutil.rmtree(self.dir, ignore_errors=True)


def open_database(kind, work):
    return {"sqlite": Sqlite, "postgresql": Postgres}[kind](work)
