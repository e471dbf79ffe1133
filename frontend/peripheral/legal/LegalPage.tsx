import type { ReactNode } from 'react';
import { Link } from 'react-router';

/** A signed-out reading page: the title, when it last changed, and its sections. */
export function LegalPage({ title, updated, children }: { title: string; updated: string; children: ReactNode }) {
  return (
    <main className="mx-auto max-w-3xl space-y-6 px-6 py-10 text-sm leading-6">
      <header className="space-y-1">
        <h1 className="text-2xl font-semibold">{title}</h1>
        <p className="text-muted-foreground">Last changed {updated}</p>
      </header>
      {children}
      <footer className="border-t border-border pt-4">
        <Link to="/signup" className="text-primary hover:underline">
          Back to sign-up
        </Link>
      </footer>
    </main>
  );
}

export function LegalSection({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="space-y-2">
      <h2 className="text-lg font-semibold">{heading}</h2>
      {children}
    </section>
  );
}
