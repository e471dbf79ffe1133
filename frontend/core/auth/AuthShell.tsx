import { useState, type ReactNode } from 'react';
import { Check } from 'lucide-react';
import { publicAssetUrl } from '@/core/api';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';

const FEATURES = [
  'Portfolio Management',
  'Project Oversight',
  'CRM & Client Management',
  'Invoice & Billing',
  'Bookkeeping & Finance',
  'Payroll Management',
  'Quotations & Proposals',
  'HR & Compliance',
  'Permissions & Roles',
];

/** The brand logo from the service's public files; the product name when it cannot load. */
export function BrandLogo({ className }: { className?: string }) {
  const [failed, setFailed] = useState(false);
  const src = publicAssetUrl('/brand/logo.png');
  if (failed || !src) return <span className="text-2xl font-semibold tracking-tight">Vessra</span>;
  return <img src={src} alt="Vessra" className={className ?? 'h-10 w-auto'} onError={() => setFailed(true)} />;
}

/** Sign-in and registration pages: the form on the left, the product panel on the right. */
export function AuthShell({ children }: { children: ReactNode }) {
  return (
    <div className="flex min-h-screen bg-background text-foreground">
      <main className="flex flex-1 items-center justify-center px-4 py-10">
        <div className="w-full max-w-md space-y-6">{children}</div>
      </main>
      <aside className="hidden w-[42%] flex-col justify-between bg-primary p-10 text-primary-foreground lg:flex">
        <div className="space-y-4">
          <h2 className="text-3xl font-semibold">All‑in‑one Business Platform</h2>
          <p className="text-primary-foreground/80">
            Everything you need to manage portfolios, projects, clients, billing, and payroll in one place.
          </p>
          <ul className="grid grid-cols-1 gap-2 pt-4 xl:grid-cols-2">
            {FEATURES.map((feature) => (
              <li key={feature} className="flex items-center gap-2 text-sm">
                <Check className="h-4 w-4 shrink-0" aria-hidden="true" />
                {feature}
              </li>
            ))}
          </ul>
        </div>
        <div className="space-y-1 text-sm text-primary-foreground/80">
          <p>Secure • Reliable • Built for SA businesses</p>
          <p>© {new Date().getFullYear()} Vessra</p>
        </div>
      </aside>
    </div>
  );
}

/** The "or" line between Google and the e-mail form. */
export function OrDivider() {
  return (
    <div className="flex items-center gap-3 text-xs uppercase text-muted-foreground">
      <span className="h-px flex-1 bg-border" />
      or
      <span className="h-px flex-1 bg-border" />
    </div>
  );
}

/** A password input with its show/hide toggle. */
export function PasswordToggle({ shown, onToggle }: { shown: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      onClick={onToggle}
      className="absolute inset-y-0 right-0 flex items-center px-3 text-xs text-muted-foreground hover:text-foreground"
      aria-label={shown ? 'Hide password' : 'Show password'}
    >
      {shown ? 'Hide' : 'Show'}
    </button>
  );
}

/** The password-recovery pages: the logo over one card holding the form and a way back to sign-in. */
export function RecoveryCard({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <div className="flex min-h-screen items-center justify-center bg-background px-4 py-10 text-foreground">
      <div className="w-full max-w-md space-y-6">
        <div className="flex justify-center">
          <BrandLogo />
        </div>
        <Card>
          <CardHeader>
            <CardTitle>{title}</CardTitle>
            <CardDescription>{description}</CardDescription>
          </CardHeader>
          <CardContent>{children}</CardContent>
        </Card>
      </div>
    </div>
  );
}
