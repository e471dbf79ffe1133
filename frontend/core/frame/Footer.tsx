export function Footer() {
  return (
    <footer className="flex items-center justify-between border-t border-border px-4 py-3 text-xs text-muted-foreground md:px-6">
      <span>Vessra • Beta</span>
      <span>© {new Date().getFullYear()}</span>
    </footer>
  );
}
