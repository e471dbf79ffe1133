import type { ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { ArrowLeft, Printer } from 'lucide-react';
import { Button, Card, CardContent } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';

function BackButton() {
  const navigate = useNavigate();
  return (
    <Button variant="outline" onClick={() => navigate(-1)}>
      <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back
    </Button>
  );
}

/** A payslip page before its payslip is there: still loading, or why it could not be loaded. */
export function PayslipPending({ title, error }: { title: string; error: string | null }) {
  return (
    <div className="space-y-4">
      <BackButton />
      <h1 className="sr-only">{title}</h1>
      {error ? <ErrorBanner message={error} /> : <p>Loading payslip…</p>}
    </div>
  );
}

/** Back, the title and Print above the payslip's card; `printable` hides the bar on paper. */
export function PayslipPage({
  title,
  onPrint,
  printable = false,
  children,
}: {
  title: string;
  onPrint: () => void;
  printable?: boolean;
  children: ReactNode;
}) {
  return (
    <div className={printable ? 'space-y-6 print:space-y-2' : 'space-y-6'}>
      <div className={printable ? 'flex items-center justify-between print:hidden' : 'flex items-center justify-between'}>
        <BackButton />
        <h1 className="text-xl font-semibold">{title}</h1>
        <Button onClick={onPrint}>
          <Printer className="h-4 w-4" aria-hidden="true" /> Print
        </Button>
      </div>
      <Card>
        <CardContent className="space-y-6 pt-6">{children}</CardContent>
      </Card>
    </div>
  );
}

/** The employee's and the payslip's facts side by side. */
export function PayslipParties({ employee, payslip }: { employee: ReactNode; payslip: ReactNode }) {
  return (
    <div className="grid gap-4 text-sm sm:grid-cols-2">
      <section className="rounded-md border p-3">
        <h2 className="font-medium">Employee</h2>
        {employee}
      </section>
      <section className="rounded-md border p-3">
        <h2 className="font-medium">Payslip</h2>
        {payslip}
      </section>
    </div>
  );
}
