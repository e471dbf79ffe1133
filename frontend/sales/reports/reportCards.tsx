import type { ReactNode } from 'react';
import type { Json } from '@/core/lib/reply';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, cn } from '@/core/ui';
import { monthBars, riskFlags, statusEntries } from '@/sales/documents/reportFigures';

export function FigureCard({
  title,
  value,
  hint,
  className,
}: {
  title: string;
  value: ReactNode;
  hint: string;
  className?: string;
}) {
  return (
    <Card data-testid="report-figure">
      <CardContent className="space-y-1 pt-6">
        <p className="text-sm text-muted-foreground">{title}</p>
        <p className={cn('text-2xl font-semibold', className)}>{value}</p>
        <p className="text-xs text-muted-foreground">{hint}</p>
      </CardContent>
    </Card>
  );
}

export function Bar({ pct, label }: { pct: number; label: string }) {
  return (
    <div className="h-1.5 rounded bg-muted" role="img" aria-label={label}>
      <div className="h-1.5 rounded bg-primary" style={{ width: `${Math.max(0, Math.min(100, pct))}%` }} />
    </div>
  );
}

export function StatusList({ invoices, money }: { invoices: Json | undefined; money: (v: unknown) => string }) {
  return (
    <ul className="space-y-3" data-testid="status-list">
      {statusEntries(invoices).map((s) => (
        <li key={s.name} className="space-y-1 text-sm">
          <div className="flex justify-between gap-2">
            <span className="capitalize">{s.name}</span>
            <span>{`${s.count} · ${s.share}% · ${money(s.amount)}`}</span>
          </div>
          <Bar pct={s.share} label={`${s.name} ${s.share}%`} />
        </li>
      ))}
    </ul>
  );
}

export function MonthlyBars({ invoices }: { invoices: Json | undefined }) {
  const months = monthBars(invoices);
  if (months.length === 0) return null;
  return (
    <div className="flex items-end gap-2 overflow-x-auto pt-2" data-testid="monthly-bars">
      {months.map((m) => (
        <div key={m.label} className="flex min-w-12 flex-col items-center gap-1 text-xs">
          <div className="w-6 rounded-t bg-primary" style={{ height: `${(m.pctOfMax / 100) * 80}px` }} aria-hidden="true" />
          <span>{m.label}</span>
          <span className="text-muted-foreground">{`${m.count} inv`}</span>
        </div>
      ))}
    </div>
  );
}

export function RiskFlagsCard({ report }: { report: Json }) {
  const flags = riskFlags(report);
  if (flags.length === 0) return null;
  return (
    <Card>
      <CardHeader>
        <CardTitle> Risk Flags</CardTitle>
        <CardDescription>Automated attention points detected in this range.</CardDescription>
      </CardHeader>
      <CardContent>
        <ul className="list-disc space-y-1 pl-5 text-sm" data-testid="risk-flags">
          {flags.map((flag) => (
            <li key={flag}>{flag}</li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}

export function Panel({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
        {description && <CardDescription>{description}</CardDescription>}
      </CardHeader>
      <CardContent>{children}</CardContent>
    </Card>
  );
}
