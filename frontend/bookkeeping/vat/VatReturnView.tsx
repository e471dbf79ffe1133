// One VAT201 return: every box, each opening to the documents and transactions behind it, the
// VAT control account beside box 20, the audit report, and marking the return as filed.
import { useState } from 'react';
import { Link, useParams } from 'react-router';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { DRILL_BOXES, RETURN_BOXES, vatApi, type VatReturn } from './api';

function BoxEntries({ periodEnd, box }: { periodEnd: string; box: string }) {
  const { portfolioId } = usePortfolioScope();
  const entries = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'box', periodEnd, box], () =>
    vatApi.boxEntries(portfolioId!, periodEnd, box),
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Behind box {box}</CardTitle>
      </CardHeader>
      <CardContent className="text-sm">
        <ErrorBanner message={entries.error} />
        {(entries.data ?? []).length === 0 ? (
          <p>No documents in this box.</p>
        ) : (
          <table className="w-full text-left" data-testid="vat-box-entries">
            <thead>
              <tr>
                <th scope="col">Date</th>
                <th scope="col">Number</th>
                <th scope="col">Party</th>
                <th scope="col">Code</th>
                <th scope="col">Net</th>
                <th scope="col">VAT</th>
                <th scope="col">Gross</th>
              </tr>
            </thead>
            <tbody>
              {(entries.data ?? []).map((e) => (
                <tr key={e.id} className="border-t border-border">
                  <td>{formatDate(e.document_date)}</td>
                  <td>
                    {e.source_type === 'invoice' ? (
                      <Link className="text-primary underline" to={`/invoice/${e.source_id}`}>
                        {e.source_number}
                      </Link>
                    ) : e.source_type === 'transaction' ? (
                      <Link className="text-primary underline" to={`/bookkeeping/transactions/${e.source_id}`}>
                        {e.source_number}
                      </Link>
                    ) : (
                      e.source_number
                    )}
                  </td>
                  <td>{e.party_name}</td>
                  <td>{e.vat_code}</td>
                  <td>{formatMoney(e.net)}</td>
                  <td>{formatMoney(e.vat)}</td>
                  <td>{formatMoney(e.gross)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </CardContent>
    </Card>
  );
}

/** The audit report on screen: each document of the period with its net, VAT and gross, by code. */
function AuditCard({ periodEnd }: { periodEnd: string }) {
  const { portfolioId } = usePortfolioScope();
  const report = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'audit', periodEnd], () =>
    vatApi.audit(portfolioId!, periodEnd),
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>VAT audit report</CardTitle>
        <CardDescription>Every document and transaction of the period, grouped by VAT code.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3 text-sm" data-testid="vat-audit">
        <ErrorBanner message={report.error} />
        {(report.data?.groups ?? []).length === 0 ? <p>No VAT records in this period.</p> : null}
        {(report.data?.groups ?? []).map((g) => (
          <table key={g.vat_code} className="w-full text-left">
            <caption className="text-left font-medium">
              {g.vat_code} {g.name} {g.box ? `(box ${g.box})` : ''}
            </caption>
            <thead>
              <tr>
                <th scope="col">Date</th>
                <th scope="col">Party</th>
                <th scope="col">Number</th>
                <th scope="col">Net</th>
                <th scope="col">VAT</th>
                <th scope="col">Gross</th>
              </tr>
            </thead>
            <tbody>
              {g.entries.map((e) => (
                <tr key={e.id} className="border-t border-border">
                  <td>{formatDate(e.document_date)}</td>
                  <td>{e.party_name}</td>
                  <td>{e.source_number}</td>
                  <td>{formatMoney(e.net)}</td>
                  <td>{formatMoney(e.vat)}</td>
                  <td>{formatMoney(e.gross)}</td>
                </tr>
              ))}
              <tr className="border-t border-border font-medium">
                <td colSpan={3}>Total</td>
                <td>{formatMoney(g.net)}</td>
                <td>{formatMoney(g.vat)}</td>
                <td>{formatMoney(g.gross)}</td>
              </tr>
            </tbody>
          </table>
        ))}
      </CardContent>
    </Card>
  );
}

function FileCard({ vatReturn }: { vatReturn: VatReturn }) {
  const { requireId } = usePortfolioScope();
  const [filedOn, setFiledOn] = useState(todayLocal());
  const [reference, setReference] = useState('');
  const filing = useMutation(
    async () => vatApi.file(requireId(), vatReturn.period.end, { filed_on: filedOn, reference: reference.trim() }),
    [],
    { errorMessage: 'Failed to mark the return as filed' },
  );
  const file = async () => {
    const result = await filing.run();
    if (result.ok) invalidate(['vat']);
  };
  if (vatReturn.filed)
    return (
      <p className="text-sm" data-testid="vat-filed">
        Filed on {formatDate(vatReturn.filed.filed_on)}
        {vatReturn.filed.reference ? `, reference ${vatReturn.filed.reference}` : ''}. The period is locked for VAT: a sales
        document dated in it is refused.
      </p>
    );
  return (
    <div className="flex flex-wrap items-end gap-2 text-sm">
      <div>
        <Label htmlFor="vat-filed-on">Submitted on</Label>
        <Input id="vat-filed-on" type="date" value={filedOn} onChange={(e) => setFiledOn(e.target.value)} />
      </div>
      <div>
        <Label htmlFor="vat-reference">Submission reference</Label>
        <Input id="vat-reference" value={reference} onChange={(e) => setReference(e.target.value)} />
      </div>
      <Button onClick={() => void file()} disabled={filing.pending || !filedOn}>
        Mark as filed
      </Button>
      <ErrorBanner message={filing.error} />
    </div>
  );
}

export default function VatReturnView() {
  const { periodEnd = '' } = useParams();
  const { portfolioId } = usePortfolioScope();
  const [box, setBox] = useState<string | null>(null);
  const [downloadError, setDownloadError] = useState('');
  const vatReturn = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'return', periodEnd], () =>
    vatApi.vatReturn(portfolioId!, periodEnd),
  );
  const download = async (format: 'csv' | 'pdf') => {
    setDownloadError('');
    try {
      const blob = await vatApi.auditFile(portfolioId!, periodEnd, format);
      saveFile(`vat-audit-${periodEnd}.${format}`, blob);
    } catch {
      setDownloadError('Failed to download the audit report');
    }
  };
  const r = vatReturn.data;
  return (
    <div className="space-y-4">
      <Link className="text-primary underline text-sm" to="/bookkeeping/vat">
        Back to VAT
      </Link>
      <h1 className="text-2xl font-semibold">VAT201 {r ? `${formatDate(r.period.start)} – ${formatDate(r.period.end)}` : ''}</h1>
      <ErrorBanner message={vatReturn.error ?? downloadError} />
      {r ? (
        <>
          <Card>
            <CardHeader>
              <CardTitle>Return</CardTitle>
              <CardDescription>
                {r.status === 'filed' ? 'The figures as filed.' : 'Open: the figures as recorded now.'}
              </CardDescription>
            </CardHeader>
            <CardContent className="space-y-3 text-sm">
              <table className="w-full text-left" data-testid="vat-boxes">
                <thead>
                  <tr>
                    <th scope="col">Box</th>
                    <th scope="col">Description</th>
                    <th scope="col">Amount</th>
                  </tr>
                </thead>
                <tbody>
                  {RETURN_BOXES.map(({ box: b, label }) => (
                    <tr key={b} className="border-t border-border" data-testid={`vat-box-${b}`}>
                      <td>
                        {DRILL_BOXES.has(b) ? (
                          <button type="button" className="text-primary underline" onClick={() => setBox(b)}>
                            Box {b}
                          </button>
                        ) : (
                          `Box ${b}`
                        )}
                      </td>
                      <td>{label}</td>
                      <td>{formatMoney(r.boxes[b] ?? '0')}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
              <div data-testid="vat-control">
                <p>
                  VAT control account over the period: {formatMoney(r.control.balance)} beside box 20 of{' '}
                  {formatMoney(r.control.box_20)}; difference {formatMoney(r.control.difference)}.
                </p>
                {r.control.explanation.length > 0 ? (
                  <ul className="list-disc pl-5">
                    {r.control.explanation.map((line) => (
                      <li key={line}>{line}</li>
                    ))}
                  </ul>
                ) : null}
              </div>
              <div className="flex gap-2">
                <Button variant="outline" onClick={() => void download('csv')}>
                  Audit report (CSV)
                </Button>
                <Button variant="outline" onClick={() => void download('pdf')}>
                  Audit report (PDF)
                </Button>
              </div>
              <FileCard vatReturn={r} />
            </CardContent>
          </Card>
          {box ? <BoxEntries periodEnd={periodEnd} box={box} /> : null}
          <AuditCard periodEnd={periodEnd} />
        </>
      ) : null}
    </div>
  );
}
