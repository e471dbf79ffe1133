import { Construction } from 'lucide-react';

/** Stands in, inside the frame, for a view that has not been built yet. */
export default function NotAvailableView({ title }: { title: string }) {
  return (
    <section className="mx-auto mt-10 max-w-xl rounded-lg border border-dashed border-border p-8 text-center" data-view={title}>
      <Construction className="mx-auto mb-3 h-8 w-8 text-muted-foreground" aria-hidden="true" />
      <h1 className="text-lg font-semibold">{title}</h1>
      <p className="mt-2 text-sm text-muted-foreground">This section is not available yet</p>
    </section>
  );
}
