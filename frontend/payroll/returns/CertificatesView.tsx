// Employees' tax certificates of a reconciliation period: generate (a new issue supersedes the
// last and numbers afresh), list, each as a PDF, and the file for the revenue service with every
// problem that stops it listed.
import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { payrollReturnsApi, refusalProblems, type CertificatePeriod, type TaxCertificate } from './api';
import { assessmentYear } from './returnRules';

export default function CertificatesView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [year, setYear] = useState(() => String(assessmentYear(todayLocal())));
  const [period, setPeriod] = useState<CertificatePeriod>('interim');
  const [testFile, setTestFile] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string[]>([]);
  const yearNumber = Number(year);
  const validYear = /^\d{4}$/.test(year);
  const list = useResource(
    portfolioId === undefined || !validYear ? null : () => payrollReturnsApi.certificates(portfolioId, yearNumber, period),
    [portfolioId, yearNumber, period, validYear],
    { errorMessage: 'Failed to load certificates' },
  );

  const act = async (what: string, work: () => Promise<void>) => {
    setBusy(what);
    setFailure(null);
    setRefusal([]);
    try {
      await work();
    } catch (error) {
      setFailure(errorMessage(error, 'Something went wrong'));
      setRefusal(refusalProblems(error));
    } finally {
      setBusy(null);
    }
  };

  const generate = () =>
    act('generate', async () => {
      const reply = await payrollReturnsApi.generateCertificates(requireId(), yearNumber, period);
      list.setData(() => reply);
      toast({ title: 'Certificates generated', description: `${reply.certificates.length} certificates issued.` });
    });
  const downloadFile = () =>
    act('file', async () => {
      const file = await payrollReturnsApi.certificateFile(requireId(), yearNumber, period, testFile);
      saveFile(file.name, file.blob);
    });
  const downloadPdf = (c: TaxCertificate) =>
    act(`pdf-${c.id}`, async () => {
      const file = await payrollReturnsApi.certificatePdf(requireId(), c);
      saveFile(file.name, file.blob);
    });

  const data = list.data;
  const problems = data?.problems ?? [];
  const amount = (c: TaxCertificate, code: string) => formatMoney(c.amounts[code] ?? '0', 'ZAR');

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Certificates</h1>
        <p className="text-sm text-muted-foreground">
          Employees&apos; IRP5 and IT3(a) tax certificates and the file for the revenue service
        </p>
      </div>
      <Card>
        <CardContent className="flex flex-wrap items-end gap-4 pt-6">
          <Field label="Year of assessment" htmlFor="certificates-year">
            <Input
              id="certificates-year"
              inputMode="numeric"
              className="w-28"
              value={year}
              onChange={(event) => setYear(event.target.value.trim())}
            />
          </Field>
          <Field label="Period" htmlFor="certificates-period">
            <Select
              id="certificates-period"
              value={period}
              onChange={(event) => setPeriod(event.target.value === 'annual' ? 'annual' : 'interim')}
            >
              <option value="interim">Interim (March to August)</option>
              <option value="annual">Annual (March to February)</option>
            </Select>
          </Field>
          <Button onClick={generate} disabled={busy !== null || !validYear || portfolioId === undefined}>
            {busy === 'generate' ? 'Generating…' : 'Generate certificates'}
          </Button>
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={testFile} onChange={(event) => setTestFile(event.target.checked)} />
            Test file
          </label>
          <Button variant="outline" onClick={downloadFile} disabled={busy !== null || !validYear}>
            {busy === 'file' ? 'Preparing…' : 'Download certificate file'}
          </Button>
        </CardContent>
      </Card>
      {failure ? (
        <div
          role="alert"
          className="space-y-2 rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive"
        >
          <p className="font-medium">{failure}</p>
          {refusal.length > 0 ? (
            <ul className="list-disc pl-5">
              {refusal.map((p) => (
                <li key={p}>{p}</li>
              ))}
            </ul>
          ) : null}
        </div>
      ) : null}
      {problems.length > 0 ? (
        <Card>
          <CardHeader>
            <CardTitle>To put right before the file can be made</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="list-disc space-y-1 pl-5 text-sm" aria-label="Certificate problems">
              {problems.map((p) => (
                <li key={`${p.employee_id ?? 'employer'}-${p.field}-${p.message}`}>{p.message}</li>
              ))}
            </ul>
          </CardContent>
        </Card>
      ) : null}
      <Card>
        <CardHeader>
          <CardTitle>Issued certificates{data ? ` (${data.period_start} to ${data.period_end})` : ''}</CardTitle>
        </CardHeader>
        <CardContent>
          <ErrorBanner message={list.error} onRetry={list.reload} />
          <DataTable
            label="Certificates"
            rows={data?.certificates ?? []}
            rowKey={(c) => c.id}
            loading={list.loading}
            empty="No certificates for this period yet"
            columns={[
              { header: 'Employee', cell: (c) => c.employee_name, sortValue: (c) => c.employee.surname },
              { header: 'Certificate number', cell: (c) => <span className="font-mono text-xs">{c.certificate_number}</span> },
              { header: 'Type', cell: (c) => (c.reason_code ? `${c.kind} (reason ${c.reason_code})` : c.kind) },
              { header: 'Taxable income', cell: (c) => amount(c, '3699') },
              { header: 'PAYE', cell: (c) => amount(c, '4102') },
              { header: 'UIF', cell: (c) => amount(c, '4141') },
              {
                header: 'Actions',
                cell: (c) => (
                  <Button
                    size="sm"
                    variant="outline"
                    aria-label={`PDF of ${c.employee_name}'s certificate`}
                    disabled={busy !== null}
                    onClick={() => downloadPdf(c)}
                  >
                    {busy === `pdf-${c.id}` ? 'Loading…' : 'PDF'}
                  </Button>
                ),
              },
            ]}
          />
        </CardContent>
      </Card>
    </div>
  );
}
