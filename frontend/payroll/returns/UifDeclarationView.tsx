// The monthly UIF declaration file of the employees paid in a month; each file made takes the
// business's next running number in its name.
import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { toast } from '@/core/lib/toast';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { payrollReturnsApi } from './api';
import { previousMonth } from './returnRules';

export default function UifDeclarationView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [month, setMonth] = useState(() => previousMonth(todayLocal()));
  const [testFile, setTestFile] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const download = async () => {
    setBusy(true);
    setError(null);
    try {
      const file = await payrollReturnsApi.uifDeclaration(requireId(), month, testFile);
      saveFile(file.name, file.blob, 'text/plain;charset=ISO-8859-1');
      toast({ title: 'UIF declaration made', description: file.name });
    } catch (failure) {
      setError(errorMessage(failure, 'Failed to make the UIF declaration'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="mx-auto max-w-2xl space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">UIF declaration</h1>
        <p className="text-sm text-muted-foreground">
          The monthly declaration of the employees paid in a month, for uploading to the UIF
        </p>
      </div>
      <Card>
        <CardContent className="space-y-4 pt-6">
          <ErrorBanner message={error} />
          <div className="flex flex-wrap items-end gap-4">
            <Field label="Month" htmlFor="uif-month">
              <Input id="uif-month" type="month" value={month} onChange={(event) => setMonth(event.target.value)} />
            </Field>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={testFile} onChange={(event) => setTestFile(event.target.checked)} />
              Test file
            </label>
            <Button onClick={download} disabled={busy || !/^\d{4}-\d{2}$/.test(month) || portfolioId === undefined}>
              {busy ? 'Preparing…' : 'Download UIF declaration'}
            </Button>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}
