import { seg, withQuery, type HttpClient } from './http';

type Id = string | number;

const productsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/products`;
const categoriesPath = (portfolioId: Id) => `${productsPath(portfolioId)}/categories`;

/**
 * The service catalogue: products and their categories (service groups). These go through the
 * generic forms, so each resolves to `{ data: reply }`.
 */
export function catalogueApi(http: HttpClient) {
  return {
    getProductCategories: (portfolioId: Id) => http.get(categoriesPath(portfolioId)),
    createProductCategory: (portfolioId: Id, body: { name: string; description: string }) =>
      http.post(categoriesPath(portfolioId), body),
    updateProductCategory: (portfolioId: Id, categoryId: Id, body: { name: string; description: string }) =>
      http.patch(`${categoriesPath(portfolioId)}/${seg(categoryId)}`, body),
    deleteProductCategory: (portfolioId: Id, categoryId: Id) =>
      http.delete(`${categoriesPath(portfolioId)}/${seg(categoryId)}`),
    getProducts: (portfolioId: Id, page = 1) => http.get(withQuery(productsPath(portfolioId), { page })),
    createProduct: (portfolioId: Id, body: Record<string, unknown>) => http.post(productsPath(portfolioId), body),
    updateProduct: (portfolioId: Id, productId: Id, body: Record<string, unknown>) =>
      http.patch(`${productsPath(portfolioId)}/${seg(productId)}`, body),
    setProductActive: (portfolioId: Id, productId: Id, active: boolean) =>
      http.put(`${productsPath(portfolioId)}/${seg(productId)}`, { is_active: active ? 1 : 0 }),
    deleteProduct: (portfolioId: Id, productId: Id) => http.delete(`${productsPath(portfolioId)}/${seg(productId)}`),
  };
}
