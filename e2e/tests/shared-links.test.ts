// "Copy link": the link of a quote, opened signed out, shows its lines, the VAT and a PDF above
// the answer buttons.
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

test('a copied quote link opens the public quote page with its lines, VAT and PDF', async ({ signedIn, service, browser }) => {
  const { page, session } = signedIn;
  const token = session.tokens.access_token;
  const base = `/portfolios/${session.portfolio.id}`;
  const client = (
    (await service.api.expectOk('POST', `${base}/clients`, { company: 'Zulu Builders' }, token)).data as { client: { id: number } }
  ).client.id;
  await service.api.expectOk(
    'POST',
    `${base}/quotes`,
    {
      client_id: client,
      issue_date: '2026-12-01',
      expiry_date: '2099-12-31',
      tax_rate: 15,
      items: [{ description: 'Roof inspection', quantity: 2, unit_price: 450 }],
    },
    token,
  );

  await page.goto('/quotes');
  await page.getByRole('button', { name: /^Copy link QUO-/ }).click();
  const toastText = await page.getByText(/\/quotes\/respond\?token=/).first().innerText();
  const link = toastText.match(/https?:\/\/\S+\/quotes\/respond\?token=[\w-]+/)?.[0];
  expect(link).toBeTruthy();

  const visitor = await browser.newContext();
  const client_ = await visitor.newPage();
  await client_.goto(link!);
  const summary = client_.getByRole('region', { name: /^Quotation QUO-/ });
  await expect(summary).toContainText('Roof inspection');
  await expect(summary).toContainText('VAT (15%)');
  // 2 x R 450 = R 900; VAT 15% = R 135; total R 1 035.
  const figures = (await summary.innerText()).replace(/[\s\u00a0\u202f]/g, '');
  for (const amount of ['R450,00', 'R900,00', 'R135,00', 'R1035,00']) expect(figures).toContain(amount);
  await expectNoSeriousA11yViolations(client_, 'public quote page');
  const pdfHref = await summary.getByRole('link', { name: 'Download the quotation (PDF)' }).getAttribute('href');
  const pdf = await client_.request.get(new URL(pdfHref!, link!).toString());
  expect(pdf.status()).toBe(200);
  expect((await pdf.body()).subarray(0, 4).toString()).toBe('%PDF');
  // The answer buttons are still there below the quotation.
  await expect(client_.getByRole('button', { name: 'Accept' })).toBeVisible();
  await visitor.close();
});
